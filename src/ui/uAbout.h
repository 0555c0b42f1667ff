#pragma once
// The About window: version and date, the open libraries the application uses and its terms.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFormAbout : public QWidget {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);
    // Version, date and rights (the first idle step and every language change).
    void FillTexts();

    QLabel *Label1 = nullptr;
    QPlainTextEdit *MemoVersion = nullptr;
    QPlainTextEdit *MemoLibs = nullptr;
    QPlainTextEdit *MemoTerms = nullptr;
    QPushButton *Button1 = nullptr;
};
