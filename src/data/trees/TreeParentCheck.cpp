/*
 * Decides whether a changed ParentCode may stand, judging it by the stored tree. Silenced set-ups
 * and root requests leave early; otherwise check() loads a TreeShape of the whole table, walks up
 * from the proposed parent and calls refuse() when the row cannot go there. Each refusal ends in
 * an Abort, which ParentCodeValidate passes on unchanged so that it is reported once.
 */
#include "OrganisationTrees.h"
#include "TreeShape.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"

namespace OrganisationTrees {

namespace {

[[noreturn]] void refuse(const QString &text)
{
    TovrinCommon::CallError(text);
    throw Engine::Abort();
}

qint64 integerOf(const Engine::Field &field)
{
    return field.isNull() ? 0 : field.asInteger();
}

bool silenced(const TreeDescriptor &tree)
{
    const AppState &state = AppState::instance();
    const QLatin1String word(tree.word);
    return (word == QLatin1String("Area") && state.newAreaRunning)
           || (word == QLatin1String("Position") && state.newPositionRunning);
}

// The tree as stored decides, not what a screen's cursor or the user's filter shows.
void check(const Engine::DataSet &row, const TreeDescriptor &tree, qint64 parent, Engine::Table &treeTable)
{
    const qint64 code = integerOf(*row.fieldByName(QStringLiteral("Code")));
    const QString name = row.fieldByName(QLatin1String(tree.nameColumn))->asString();
    // parent is above 0 here, so a row whose Code is still null reads as 0 and does not match.
    if (parent == code)
        refuse(QStringLiteral("(8) ") + name + QStringLiteral(" cannot be a parent of itself"));
    const TreeShape shape(treeTable, tree);
    if (!shape.contains(parent))
        return; // no such row: the record becomes a root
    // The chain starts with the proposed parent itself; meeting the row's own code in it means
    // that the parent lies below the row.
    const TreeShape::Walk walk = shape.walkUp(parent);
    for (const TreeShape::Ancestor &ancestor : walk.chain)
        if (ancestor.code == code)
            refuse(QStringLiteral("(8) Chosen Parent is already a child of ") + name);
    if (walk.looped)
        refuse(QStringLiteral("(8) The parents of the chosen parent of ") + name + QStringLiteral(" form a loop"));
    // The parent's level is the stored one, the height comes from the parent links. A parent at
    // level 7 and a row with two levels below it give 7 + 1 + 2 = 10, which passes; three levels
    // below give 11 and are refused.
    const int deepest = shape.levelOf(parent) + 1 + (code > 0 ? shape.heightBelow(code) : 0);
    if (walk.tooLong || deepest > MaxLevels)
        refuse(QStringLiteral("(8) ") + name + QStringLiteral(" cannot be placed below level %1").arg(MaxLevels));
}

} // namespace

void ParentCodeValidate(Engine::Field &parentCode, const TreeDescriptor &tree, Engine::Table &treeTable)
{
    if (silenced(tree))
        return;
    const qint64 parent = integerOf(parentCode);
    if (parent <= 0)
        return;
    try {
        check(*parentCode.dataSet(), tree, parent, treeTable);
    } catch (const Engine::Abort &) {
        throw;
    } catch (...) {
        // A parent that could not be checked is not taken.
        refuse(TovrinCommon::routineErrorText(QStringLiteral("CustomData.T%1ParentCodeValidate").arg(QLatin1String(tree.word)),
                                              TovrinCommon::exceptionMessage(std::current_exception())));
    }
}

} // namespace OrganisationTrees
