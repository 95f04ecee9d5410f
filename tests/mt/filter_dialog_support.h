#pragma once

// Helpers for the tests of the condition panel and the search-and-filter
// dialog: whole filters as archive text, widgets found as the operator finds
// them (by their text, or by the heading above them), clicks on a group
// box's own check, and a timer that acts on the next popup menu (QMenu::exec
// runs a nested event loop).

#include "domarchive.h"
#include "mtfilter.h"
#include "selnumtable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace filter_dialog_test {

// The whole filter as the XML archive writes it: two filters are equal
// exactly when their texts are, and a difference shows as a text diff.
inline QString filterText(const MtFilter &filter)
{
    MtFilter copy(filter);
    qvo::io::DOMArchive archive;
    archive.serialize(&copy);
    return archive.toString(1);
}

// The one button under root showing this text; null when there is none or
// more than one.
inline QAbstractButton *buttonWithText(QWidget *root, const QString &text)
{
    QAbstractButton *found = nullptr;
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (b->text() != text)
            continue;
        if (found)
            return nullptr;
        found = b;
    }
    return found;
}

// The number table standing under the label whose text begins with the
// heading: the table whose middle is nearest the label's middle across.
inline SelNumTable *tableUnder(QWidget *root, const QString &heading)
{
    QLabel *label = nullptr;
    for (QLabel *l : root->findChildren<QLabel *>())
        if (l->text().startsWith(heading))
            label = l;
    if (!label)
        return nullptr;
    const int x = label->mapTo(root, label->rect().center()).x();
    SelNumTable *best = nullptr;
    int bestDistance = 0;
    for (SelNumTable *t : root->findChildren<SelNumTable *>()) {
        const int distance = qAbs(t->mapTo(root, t->rect().center()).x() - x);
        if (!best || distance < bestDistance) {
            best = t;
            bestDistance = distance;
        }
    }
    return best;
}

// Where a checkable group box draws its own check box.
inline QRect groupBoxCheckRect(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = Qt::Alignment(box->alignment());
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
    option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
}

// Clicks the group box's own check where the operator sees it.  The click
// lands on whatever widget lies there, so a widget covering the check
// stops it.
inline void clickGroupBoxCheck(QGroupBox *box)
{
    const QPoint at = groupBoxCheckRect(box).center();
    QWidget *target = box->childAt(at);
    if (!target)
        target = box;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(box, at));
}

// Calls action with the next popup menu that becomes visible; gives up after
// the time limit and sets *timedOut.
inline void onNextMenu(std::function<void(QMenu *)> action, bool *timedOut, int limitMs = 5000)
{
    auto *timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, waited, timedOut, limitMs] {
        *waited += 10;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(menu);
        } else if (*waited > limitMs) {
            timer->stop();
            timer->deleteLater();
            *timedOut = true;
        }
    });
    timer->start();
}

// The menu's action with this text, clicked as the operator clicks it.
inline bool clickMenuItem(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
            return true;
        }
    return false;
}

} // namespace filter_dialog_test
