/*
 * Keeps the marks in an address mask model and the buttons that show them in step. A click in a
 * table arrives through SelNumTable's signals at a slot here, which writes the flag into the
 * model, recolours the terminal's button and emits dataChanged(). The other way, setModel() and
 * showCurrentRt() copy flags from the model to the buttons and emit nothing. currentRt_ joins the
 * two halves: it picks the terminal whose subaddresses both subaddress tables show and change.
 */
#include "rt_select_addr.h"
#include "qvodesignerdomxml.h"

#include <QIcon>

RtSelectAddr::RtSelectAddr(QWidget *parent) : QWidget(parent, Qt::WindowFlags())
{
    setupUi(this);

    // SelNumTable emits selected() before clicked(), so currentRt_ already names the new terminal
    // when rt_clicked() emits dataChanged().
    connect(rtAddrTbl_, &SelNumTable::selected, this, &RtSelectAddr::rt_selected);
    connect(rtAddrTbl_, QOverload<int, bool>::of(&SelNumTable::clicked), this, &RtSelectAddr::rt_clicked);
    connect(subAddrInTbl_, QOverload<int, bool>::of(&SelNumTable::clicked), this, &RtSelectAddr::sub_in_clicked);
    connect(subAddrOutTbl_, QOverload<int, bool>::of(&SelNumTable::clicked), this, &RtSelectAddr::sub_out_clicked);

    rtAllOn->setIcon(QIcon(QStringLiteral(":/icons/mt_filter_green.png")));
    rtAllOff->setIcon(QIcon(QStringLiteral(":/icons/mt_filter_grayed.png")));
    saInAllOn->setIcon(QIcon(QStringLiteral(":/icons/mt_filter_lgray.png")));
    saOutAllOn->setIcon(QIcon(QStringLiteral(":/icons/mt_filter_lgray.png")));
    saInAllOff->setIcon(QIcon(QStringLiteral(":/icons/mt_filter_grayed2.png")));
    saOutAllOff->setIcon(QIcon(QStringLiteral(":/icons/mt_filter_grayed2.png")));

    connect(rtAllOn, &QPushButton::clicked, this, [this] { rt_select_all(true); });
    connect(rtAllOff, &QPushButton::clicked, this, [this] { rt_select_all(false); });
    connect(saInAllOn, &QPushButton::clicked, this, [this] { sa_select_all(false, true); });
    connect(saInAllOff, &QPushButton::clicked, this, [this] { sa_select_all(false, false); });
    connect(saOutAllOn, &QPushButton::clicked, this, [this] { sa_select_all(true, true); });
    connect(saOutAllOff, &QPushButton::clicked, this, [this] { sa_select_all(true, false); });

    rtAddrTbl_->choose(0);
    // Has to follow setupUi(), which creates the tables; null puts the shared default in place, so
    // model_ is set before a click can reach a slot.
    setModel(nullptr);
}

RtSelectAddr::~RtSelectAddr() = default;

mt::AddrMaskModel *RtSelectAddr::defaultModel()
{
    // Built on first use and kept to the end of the process.
    static mt::AddrMaskModel *const shared = new mt::AddrMaskModel;
    return shared;
}

void RtSelectAddr::setModel(mt::AddrMaskModel *model)
{
    model_ = model ? model : defaultModel();
    // Moves the focus alone: choose() emits no selected(), so if currentRt_ is 5 it stays 5 and
    // showCurrentRt() shows terminal 05 of the new model.
    rtAddrTbl_->choose(0);
    rtAddrTbl_->setState(model_->rt);
    showCurrentRt();
    for (int rt = 0; rt < 32; ++rt)
        showSelectState(rt);
}

void RtSelectAddr::showCurrentRt()
{
    boxSubAdress_->setTitle(QStringLiteral("Подадреса для ОУ %1").arg(currentRt_, 2, 10, QLatin1Char('0')));
    subAddrInTbl_->setState(model_->sa[currentRt_].in);
    subAddrOutTbl_->setState(model_->sa[currentRt_].out);
}

void RtSelectAddr::showSelectState(int rt)
{
    QColor colour = Qt::gray;
    // An unmarked terminal is gray whatever its subaddress marks are; for a marked one,
    // selectState() 0 gives green, 1 yellow and other results gray.
    if (model_->rt[rt]) {
        switch (model_->sa[rt].selectState()) {
        case 0:
            colour = Qt::green;
            break;
        case 1:
            colour = Qt::yellow;
            break;
        default:
            colour = Qt::gray;
            break;
        }
    }
    rtAddrTbl_->setBackgroundBtnColor(rt, colour);
}

void RtSelectAddr::rt_selected(int id)
{
    currentRt_ = id;
    showCurrentRt();
}

void RtSelectAddr::rt_clicked(int id, bool checked)
{
    // Written first, because showSelectState() reads the flag back from the model.
    model_->rt[id] = checked;
    if (checked)
        showSelectState(id);
    else
        rtAddrTbl_->setBackgroundBtnColor(id, Qt::gray);
    emit dataChanged();
}

void RtSelectAddr::sub_in_clicked(int id, bool checked)
{
    // With terminal 3 current, a click on 07 changes sa[3].in[7], which can also change the colour
    // of button 03.
    model_->sa[currentRt_].in[id] = checked;
    showSelectState(currentRt_);
    emit dataChanged();
}

void RtSelectAddr::sub_out_clicked(int id, bool checked)
{
    model_->sa[currentRt_].out[id] = checked;
    showSelectState(currentRt_);
    emit dataChanged();
}

void RtSelectAddr::rt_select_all(bool on)
{
    for (int rt = 0; rt < 32; ++rt) {
        model_->rt[rt] = on;
        showSelectState(rt);
    }
    // setState() raises no clicked(), so the whole change is reported by the single dataChanged()
    // below.
    rtAddrTbl_->setState(model_->rt);
    emit dataChanged();
}

void RtSelectAddr::sa_select_all(bool transmit, bool on)
{
    mt::SubAddrMask &mask = model_->sa[currentRt_];
    // Points into the model itself, so the loop changes the current terminal's marks and the table
    // is then refreshed from the same flags.
    bool *flags = transmit ? mask.out : mask.in;
    for (int s = 0; s < 32; ++s)
        flags[s] = on;
    (transmit ? subAddrOutTbl_ : subAddrInTbl_)->setState(flags);
    showSelectState(currentRt_);
    emit dataChanged();
}

const char *designerDomXml(DesignerTag<RtSelectAddr>)
{
    return QVO_DESIGNER_DOM_XML("RtSelectAddr", "rtSelectAddr", 100, 100, "Remote Terminal Adreess Widget",
                                "Widget to select RT Adress and subadresses");
}

const char *designerIncludeFile(DesignerTag<RtSelectAddr>)
{
    return "rt_select_addr.h";
}
