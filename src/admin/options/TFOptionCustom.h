#pragma once

#include "OptionPageProvider.h"

#include <array>
#include <memory>

class QCheckBox;
struct TMatrix;

namespace Admin {

class IntegrationPage;

// The record-kind pages 5-17 under "Screens", each offered unless the user's option-page right
// (405 + page) holds 'N'.
class TFOptionCustom : public OptionPageProvider
{
public:
    enum Page {
        General = 5,
        Integration,
        Biographical,
        Knowledge,
        Issue,
        Monetary,
        Hazard,
        Incident,
        Equipment,
        Committee,
        Area,
        Structure,
        Position
    };

    explicit TFOptionCustom(TFOption &host);
    ~TFOptionCustom() override;

    void Options(QTreeWidgetItem *group, int groupIndex) override;
    static bool OptionAccept(int page);

    // The caption of the first follow-up item whose add-to box is ticked without an action.
    QString CheckIncidentActions() const;

    // The buttons, as they run.
    void FindNextNumber(int page);
    void SetMatrixValues(int page);
    void CopyMatrixInto(int page);
    void AutoCalcSuperClicked();
    void SuperPercentLeft();
    IntegrationPage *integration() const { return m_integration.get(); }

protected:
    void beforeFill(int page) override;
    void afterFill(int page) override;
    void beforeStore(int page) override;
    void afterStore(int page) override;
    bool fillsEveryTime(int page) const override { return page == General; }

private:
    void buildGeneral();
    void buildBiographical();
    void buildKnowledge();
    void buildMonetary();
    void buildSafety(int page);
    void buildArea();
    void buildStructure();
    void buildPosition();
    void fillNumbering(int page);
    void storeNumbering(int page);
    void storeBiographical();
    void storeStructure();
    void atLeastOneShown(QCheckBox *changed, QCheckBox *other);
    TMatrix &matrixOf(int page) const;

    std::array<QString, 2> m_numberingState; // hazards, incidents: as filled
    double m_superPercent = 0;               // as the Monetary page was filled
    std::unique_ptr<IntegrationPage> m_integration;
};

} // namespace Admin
