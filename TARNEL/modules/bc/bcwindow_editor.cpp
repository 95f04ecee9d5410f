// The message editor's half of the window: its widgets as the message
// editor (messageeditor.h) addresses them, and the editor's slots, each a
// call into it.
#include "bcwindow.h"

#include "bccontrol.h"
#include "bcwindowform.h"
#include "fieldtexts.h"
#include "frameeditor.h"
#include "messageeditor.h"

#include <Num5BitEdit.h>

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

using Field = MessageEditorView::Field;

class BcWindow::FormView final : public MessageEditorView
{
public:
    explicit FormView(BcWindow *window) : window_(window), ui_(window->ui)
    {
        // By object name, each found exactly once: a field bound to another
        // field's widget would show and edit the wrong value unnoticed.
        for (const FieldName &n : fieldNames()) {
            const QList<QWidget *> found = window->findChildren<QWidget *>(QLatin1String(n.objectName));
            if (found.size() != 1)
                qFatal("The controller window's form has %d widgets named %s", int(found.size()), n.objectName);
            QWidget *&slot = widgets_[std::size_t(n.field)];
            if (slot != nullptr)
                qFatal("The message editor's field %s is bound twice", n.objectName);
            slot = found.front();
        }
    }

    QWidget *widget(Field f) const { return widgets_[std::size_t(f)]; }
    template<class T>
    T *as(Field f) const
    {
        return qobject_cast<T *>(widget(f));
    }

    void setValue(Field f, qint64 v) override
    {
        if (auto *number = as<Num5BitEdit>(f))
            number->setValue(int(v));
        else if (auto *combo = as<QComboBox>(f))
            combo->setCurrentIndex(int(v));
        else if (auto *edit = as<IntEdit>(f))
            edit->setValue(v);
        else if (auto *word = as<EditStructData>(f))
            word->setValue(uint(v));
    }
    void showNumber(Field f, int v) override
    {
        Num5BitEdit *edit = as<Num5BitEdit>(f);
        if (v < edit->minValue() || v > edit->maxValue())
            edit->setRange(std::min(v, edit->minValue()), std::max(v, edit->maxValue()), true);
        edit->setValue(v);
    }
    void setRange(Field f, int min, int max) override { as<Num5BitEdit>(f)->setRange(min, max, true); }
    void setText(Field f, const QString &text) override
    {
        if (auto *line = as<QLineEdit>(f))
            line->setText(text);
        else if (auto *label = as<QLabel>(f))
            label->setText(text);
        else if (auto *plain = as<QTextEdit>(f))
            plain->setPlainText(text);
    }
    void showWord(Field f, std::uint16_t word) override { as<QLineEdit>(f)->setText(hex16Text(word)); }
    void setChecked(Field f, bool on) override { as<QAbstractButton>(f)->setChecked(on); }
    void setEnabled(Field f, bool on) override { widget(f)->setEnabled(on); }
    void setVisible(Field f, bool on) override { widget(f)->setVisible(on); }
    void setReadOnly(Field f, bool on) override { as<QLineEdit>(f)->setReadOnly(on); }
    void setFocus(Field f) override { widget(f)->setFocus(); }
    void markWord(Field f, int index, bool bad) override
    {
        if (f == Field::hexEditor) {
            if (bad)
                ui_->hexEditor->selectWordWithColor(uint(index), Qt::red);
            else
                ui_->hexEditor->setDefaultColorForWord(uint(index));
            return;
        }
        QPalette pal = widget(f)->palette();
        pal.setColor(QPalette::Text, bad ? Qt::red : Qt::black);
        widget(f)->setPalette(pal);
    }
    void setDataWords(int count) override
    {
        ui_->hexEditor->setBuffer(window_->messageEditor->hexBuffer(), uint(count));
        ui_->hexEditor->setVisible(count > 0);
    }
    void repaintDataWords() override { ui_->hexEditor->update(); }
    bool isChecked(Field f) const override { return as<QAbstractButton>(f)->isChecked(); }
    int index(Field f) const override { return as<QComboBox>(f)->currentIndex(); }
    bool isShown(Field f) const override { return widget(f)->isVisibleTo(widget(f)->parentWidget()); }
    int clickedWord() const override { return int(ui_->hexEditor->lastClickedWordNR()); }

    // The window takes its update lock for a fill.  The re-check of every
    // message fits once at its end: a layout pass per message makes it take
    // seconds.
    void pageShown() override
    {
        if (!window_->editor->renormalizing())
            window_->fitSubWindow();
    }
    // A data-word area of other rows asks for the pause for the layout, but
    // not while the window's updates are off (a fill): a pause then leaves
    // the window unpainted for good.  The fill pauses once it lets them on
    // again.
    void dataAreaShown(bool resized) override
    {
        const bool renormalizing = window_->editor->renormalizing();
        if (resized) {
            if (window_->updateLock > 0)
                settlePending_ = !renormalizing;
            else
                window_->pumpEvents();
        }
        if (!renormalizing)
            window_->fitSubWindow();
    }
    void fillBegun() override { window_->lockUpdates(false); }
    void fillEnded() override
    {
        window_->lockUpdates(true);
        if (window_->updateLock != 0)
            return;
        if (settlePending_) {
            settlePending_ = false;
            window_->pumpEvents();
        }
        // The fill shows and hides rows after its page was fitted (the
        // word editors, a terminal's or the data words' rows): the window's
        // height is the form's as the fill leaves it.
        if (!window_->editor->renormalizing())
            window_->fitSubWindow();
    }
    void showModeCommandsRefused() override
    {
        QMessageBox::critical(window_, QStringLiteral("Ошибка"), QStringLiteral("Команды управления запрещены"),
                              QMessageBox::Ok);
    }

private:
    BcWindow *window_;
    Ui_BcWindow *ui_;
    std::array<QWidget *, kFieldCount> widgets_{};
    // A pause for the layout owed by a fill that ran with the window's
    // updates off.
    bool settlePending_ = false;
};

void BcWindow::setupEditor()
{
    formView = new FormView(this);
    messageEditor = new MessageEditor(editor, formView,
                                      [this](const zor::device::BcMessage *m, bool isData, int index) {
                                          return control->checkWord(m, isData, index);
                                      });
    connect(editor, &FrameEditor::messageRewritten, this, [this](int i) { messageEditor->messageRewritten(i); });
}

void BcWindow::destroyEditor()
{
    delete messageEditor;
    delete formView;
    messageEditor = nullptr;
    formView = nullptr;
}

// Slots --------------------------------------------------------------------------

void BcWindow::msg_format_changed(int cls)
{
    // The combo box's index is the class.
    messageEditor->formatChosen(gost::TransferClass(cls));
}

void BcWindow::selChnClicked(bool)
{
    messageEditor->busClicked();
}

void BcWindow::edGapEdited(qlonglong v)
{
    messageEditor->gapEdited(v);
}

void BcWindow::correctGap(bool)
{
    messageEditor->correctGap();
}

void BcWindow::cbOverlayClicked(bool b)
{
    messageEditor->overlayClicked(b);
}

void BcWindow::cbWaitResponseClicked(bool b)
{
    messageEditor->waitClicked(b);
}

void BcWindow::RtSaEdited(int v)
{
    QObject *s = sender();
    const Field f = s == ui->rxSa   ? Field::rxSa
                    : s == ui->txRt ? Field::txRt
                    : s == ui->txSa ? Field::txSa
                                    : Field::rxRt;
    messageEditor->addressEdited(f, v);
}

void BcWindow::grpClicked(bool b)
{
    messageEditor->broadcastClicked(b);
}

void BcWindow::servModeSelected(int i)
{
    messageEditor->modeSelected(i);
}

void BcWindow::wcEdited(int n)
{
    messageEditor->countEdited(n);
}

void BcWindow::cmdWordEdited(const QString &text)
{
    messageEditor->commandTextEdited(text);
}

void BcWindow::dw_cou_neEdited(int n)
{
    messageEditor->dataCountEdited(n);
}

void BcWindow::dw_cou_cbClicked(bool b)
{
    messageEditor->dataCountAutoClicked(b);
}

void BcWindow::hexEditingFinished()
{
    if (messageEditor->dataWordsEdited())
        ui->hexEditor->setModified(false);
}

void BcWindow::hexWordClick(size_t word_idx, int, int)
{
    messageEditor->dataWordClicked(word_idx);
}

void BcWindow::srvCmd_bCkicked(bool)
{
    if (editor->currentMessage() == nullptr)
        return;
    FrameEditor::Busy busy(*editor);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("modeCodeMenu"));
    for (const MessageEditor::ModeCodeEntry &e : messageEditor->modeCodeEntries()) {
        QAction *a = menu->addAction(e.name);
        a->setData(e.data);
        a->setCheckable(true);
        a->setEnabled(e.enabled);
        a->setChecked(e.checked);
    }
    QAction *chosen = menu->exec(ui->srvCmd_b->mapToGlobal(ui->srvCmd_b->rect().bottomLeft()));
    // Closed without a choice: nothing changes.
    const std::optional<int> entry = chosen != nullptr ? std::optional<int>(chosen->data().toInt()) : std::nullopt;
    delete menu;
    if (entry)
        messageEditor->chooseModeCode(*entry);
}

void BcWindow::focusChanged(QWidget *, QWidget *now)
{
    if (editor->currentMessage() == nullptr || now == nullptr)
        return;
    if (now == ui->cw1)
        messageEditor->selectWord(bceditor::WordSection::Command, 0);
    else if (now == ui->cw2)
        messageEditor->selectWord(bceditor::WordSection::Command, 1);
}

void BcWindow::wgPwChanged(uint v)
{
    messageEditor->controlWordChanged(v);
}

void BcWindow::codDataChanged(uint v)
{
    messageEditor->wordValueChanged(v);
}
