/*
 * Enables or disables the controls listed for a payroll key and colours them to match, through the
 * record window services.
 */
#include "FieldLocking.h"

#include "data/RecordWindowServices.h"

namespace FieldLocking {

void SetFormControlsEnabled(const QString &form, const QString &key, bool enabled)
{
    Q_UNUSED(form)
    RecordWindowServices &window = RecordWindowServices::instance();
    const QString controls = window.payrollFieldControls(key);
    for (const QString &name : controls.split(u';', Qt::SkipEmptyParts)) {
        // Blanks around a name are allowed: "A; ;B" yields A and B, the blank part being skipped
        // after trimming.
        const QString control = name.trimmed();
        if (control.isEmpty())
            continue;
        window.setControlEnabled(control, enabled);
        window.setControlColour(control, enabled ? RecordWindowServices::Colour::Window
                                                 : RecordWindowServices::Colour::Disabled);
    }
}

} // namespace FieldLocking
