#pragma once

#include "FormDeclarations.h"

// Short spellings for the declaration tables of the kind forms.
namespace RecordForms::Decl {

// A field with a control chosen by its type.
inline ControlDecl F(const char *field, const char *caption = nullptr, const char *name = nullptr)
{
    return {field, caption, name, Ctl::Auto, nullptr, false};
}
inline ControlDecl K(Ctl kind, const char *field, const char *caption = nullptr, const char *name = nullptr)
{
    const bool wide = kind == Ctl::Memo || kind == Ctl::Rich || kind == Ctl::Picture;
    return {field, caption, name, kind, nullptr, wide};
}
// A lookup combo by component name.
inline ControlDecl L(const char *name, const char *field, const char *caption = nullptr)
{
    return {field, caption, name, Ctl::Lookup, nullptr, false};
}
inline ControlDecl Notes(const char *field = "Notes", const char *caption = "Notes", const char *name = nullptr)
{
    return K(Ctl::Rich, field, caption, name);
}
inline ControlDecl Button(const char *name, const char *caption)
{
    return {nullptr, caption, name, Ctl::Button, nullptr, false};
}
inline ControlDecl Stepper(const char *name)
{
    return {nullptr, nullptr, name, Ctl::Stepper, nullptr, false};
}
inline ControlDecl FileEdit(const char *name, const char *caption)
{
    return {nullptr, caption, name, Ctl::FileEdit, nullptr, true};
}
inline ControlDecl Heading(const char *name, const char *caption)
{
    return {nullptr, caption, name, Ctl::Caption, nullptr, true};
}
// The control on a line of its own.
inline ControlDecl Wide(ControlDecl control)
{
    control.wide = true;
    return control;
}
// The same control on another data source than its panel's.
inline ControlDecl On(const char *source, ControlDecl control)
{
    control.source = source;
    return control;
}

} // namespace RecordForms::Decl
