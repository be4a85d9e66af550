#pragma once

#include "OptionPageProvider.h"

#include "toolkit/GridColours.h"

class QCheckBox;

namespace Admin {

// The common pages: Web (2) and General (3) under "Application", Formatting (19) under "Reports".
class TFOptionCommon : public OptionPageProvider
{
public:
    enum Page { Web = 2, General = 3, Formatting = 19 };

    explicit TFOptionCommon(TFOption &host);

    void Options(QTreeWidgetItem *group, int groupIndex) override;

    // "Create Users Now ", "  Retrieve Settings", "Reset", "  Click for SMTP Setup  " and a
    // colour button (by its name), as the buttons run them.
    void CreateUsersNow();
    void RetrieveProxySettings();
    void ResetColours();
    void SmtpSetup();
    void pickColour(const QString &buttonName);
    bool coloursChanged() const { return m_coloursChanged; }
    // The colours the swatches show.
    std::array<QColor, Toolkit::GridColours::SlotCount> swatchColours() const;

protected:
    void beforeFill(int page) override;
    void afterFill(int page) override;
    void afterStore(int page) override;

private:
    void buildWeb();
    void buildGeneral();
    void buildFormatting();
    void paintSwatches(const std::array<QColor, Toolkit::GridColours::SlotCount> &colours);
    void storeGeneral();
    void storeFormatting();
    void proxyFieldsEnabled(bool enabled);

    bool m_coloursChanged = false;
};

} // namespace Admin
