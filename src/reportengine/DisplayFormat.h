#pragma once

#include "FormatSettings.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ReportEngine {

// The system's display formats, as its options and templates store them:
//   numbers  "$#,##0.00", "0.0000", "#,##0;(#,##0);Nil", "0.00E+00" (sections positive;negative;zero)
//   dates    "dd/mm/yyyy", "d mmm yyyy", "hh:mm am/pm", "ddddd" (short date), "c"
//   Booleans "True;False" or "Yes;No"
// One formatter picks the rule from the value's type, so a template needs no format kind.
class DisplayFormat
{
public:
    explicit DisplayFormat(FormatSettings settings = {});

    const FormatSettings &settings() const { return m_settings; }
    void setSettings(const FormatSettings &settings) { m_settings = settings; }

    // The text of a value. Null gives an empty text; blankWhenZero also blanks a numeric zero
    // and an empty date.
    QString format(const QVariant &value, const QString &format, bool blankWhenZero = false) const;

    QString formatNumber(double value, const QString &format) const;
    QString formatDateTime(const QDateTime &value, const QString &format) const;
    QString formatBoolean(bool value, const QString &format) const;
    // A plain number without a format: up to fifteen significant digits, no exponent for
    // everyday magnitudes.
    QString generalNumber(double value) const;

private:
    QString formatNumberSection(double value, const QString &section) const;
    FormatSettings m_settings;
};

} // namespace ReportEngine
