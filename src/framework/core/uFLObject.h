#pragma once

// Common base of everything a project-file section is stored from or loaded into (general
// settings, ports, sheets, instruments).
class TFLObject {
public:
    virtual ~TFLObject() = default;
};
