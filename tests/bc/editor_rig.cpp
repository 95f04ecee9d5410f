/*
 * Drives the bus controller window for a test and turns its state into text that can be compared.
 * open() puts the frame and common settings into the configuration before the equipment creates
 * the window; close() undoes this and resets the configuration. Between the two, select() and
 * setCommon() change the state, while shows() reads one value from the current message or the
 * form's widgets. differences() runs shows() over a whole list of expectations. Everything goes
 * through the session's one configuration and the window pointer, so ui() and the readers built on
 * it need an open window.
 */
#include "editor_rig.h"

#include "bc_role.h"
#include "bccontrol.h"
#include "bcwindow.h"
#include "bcwindowform.h"
#include "devicesession.h"

#include <QStringList>

namespace bctest {

namespace {

using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;

QString numberShown(const Num5BitEdit *e)
{
    // Value 5 in a disabled editor limited to 0..31 reads "5[0..31]off".
    QString s = QStringLiteral("%1[%2..%3]").arg(e->value()).arg(e->minValue()).arg(e->maxValue());
    if (!e->isEnabled())
        s += QStringLiteral("off");
    return s;
}

QString hex(std::uint32_t v)
{
    // Only the low 16 bits are shown, so a co_da of 0x30822 reads "0822" and an error type in the
    // higher bits leaves no trace here.
    return QStringLiteral("%1").arg(v & 0xFFFFu, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

void EditorRig::open(const std::vector<Msg> &frame, bool brcstDis, bool mcDis, bool hidden)
{
    resetConfig();
    currentConfig()->common.bc_brcst_dis = brcstDis;
    currentConfig()->common.mc_dis = mcDis;
    setFrame(frame);
    // Cleared once the frame is in place, so a test that finds the flag set later knows the change
    // came afterwards.
    currentConfig()->bc.set_modified(false);
    installBcRole();
    currentConfig()->bc.equip()->create();
    window = static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
    window->resize(1100, 760);
    if (!hidden)
        window->show();
}

void EditorRig::close()
{
    if (window != nullptr)
        currentConfig()->bc.equip()->destroy();
    window = nullptr;
    // The factories are emptied only after destroy(), because the table holds the destroy
    // functions as well as the create ones.
    BcEquip::factories() = zor::core::RoleFactories();
    resetConfig();
}

void EditorRig::select(int row)
{
    ui().frameView->selectionModel()->setCurrentIndex(ui().frameView->model()->index(row, 0),
                                                      QItemSelectionModel::ClearAndSelect);
}

void EditorRig::setCommon(bool brcstDis, bool mcDis)
{
    currentConfig()->common.bc_brcst_dis = brcstDis;
    currentConfig()->common.mc_dis = mcDis;
    // Marked modified last, so whatever reacts to the flag finds both new settings.
    currentConfig()->common.set_modified(true);
}

const Ui_BcWindow &EditorRig::ui() const
{
    return *window->form();
}

BcMessage *EditorRig::message(int i) const
{
    return currentConfig()->bc.messages.at(std::size_t(i));
}

BcControl *EditorRig::control() const
{
    return currentConfig()->bc.equipImpl()->ctl();
}

QString EditorRig::shows(const QString &key) const
{
    const Ui_BcWindow &u = ui();
    // With no current row m stays null, and the keys read from the message give an empty string.
    const BcMessage *m = window->current() >= 0 ? message(window->current()) : nullptr;
    if (key == QLatin1String("fmt"))
        return m ? QString::number(int(m->format)) : QString();
    if (key == QLatin1String("cw")) {
        QStringList words;
        if (m)
            for (const auto &w : m->commandwords)
                words << hex(w.co_da);
        return words.join(QLatin1Char(','));
    }
    if (key == QLatin1String("dws"))
        return m ? QString::number(m->datawords.size()) : QString();
    if (key == QLatin1String("rows")) {
        const std::vector<std::pair<const char *, QWidget *>> rows{
            {"xRxRt", u.xRxRt},        {"rxFrame", u.rxFrame},     {"rxSa", u.rxSa},
            {"xTxRt", u.xTxRt},        {"txFrame", u.txFrame},     {"srvFrame", u.srvFrame},
            {"wcFrame", u.wcFrame},    {"cwFrame", u.cwFrame},     {"cw2", u.cw2},
            {"dwFrame", u.dwFrame},    {"dw_cou_cb", u.dw_cou_cb}, {"grp", u.grp},
            {"wait", u.cbWaitResponse}};
        QStringList shown;
        // isHidden() tells whether a row itself was hidden, whereas isVisible() would be false for
        // every row of a window not shown. The names are joined in table order, for instance
        // "rxFrame+cwFrame".
        for (const auto &r : rows)
            if (!r.second->isHidden())
                shown << QLatin1String(r.first);
        return shown.join(QLatin1Char('+'));
    }
    if (key == QLatin1String("rxRt"))
        return numberShown(u.rxRt);
    if (key == QLatin1String("rxSa"))
        return numberShown(u.rxSa);
    if (key == QLatin1String("txRt"))
        return numberShown(u.txRt);
    if (key == QLatin1String("txSa"))
        return numberShown(u.txSa);
    if (key == QLatin1String("wc"))
        return QString::number(u.wc->value());
    if (key == QLatin1String("wcc"))
        return u.wcc->text();
    if (key == QLatin1String("cw1"))
        return u.cw1->text();
    if (key == QLatin1String("cw2"))
        return u.cw2->text();
    if (key == QLatin1String("srv"))
        return u.srvCmd->toPlainText();
    if (key == QLatin1String("grp"))
        return QLatin1String(u.grp->isChecked() ? "on" : "off") + QLatin1String(u.grp->isEnabled() ? "" : "/dis");
    if (key == QLatin1String("raw"))
        return u.cw1->isReadOnly() ? QStringLiteral("0") : QStringLiteral("1");
    if (key == QLatin1String("dwcb"))
        return QLatin1String(u.dw_cou_cb->isChecked() ? "checked" : "unchecked")
               + QLatin1String(u.dw_cou_cb->isEnabled() ? "" : ",dis");
    if (key == QLatin1String("dwne"))
        return QString::number(u.dw_cou_ne->value());
    if (key == QLatin1String("label"))
        return u.xCurrentWord->text();
    // A misspelt key yields this text, which then turns up in differences() as a mismatch.
    return QStringLiteral("<no key %1>").arg(key);
}

QString EditorRig::differences(const QString &expected) const
{
    QStringList out;
    for (const QString &item : expected.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The first "=" splits the item, so the expected text may itself contain one. Spaces
        // around the key are dropped, those in the expected text count.
        const int eq = item.indexOf(QLatin1Char('='));
        const QString key = item.left(eq).trimmed();
        const QString want = item.mid(eq + 1);
        const QString got = shows(key);
        if (got != want)
            out << QStringLiteral("%1: shows \"%2\", expected \"%3\"").arg(key, got, want);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace bctest
