#include "messagebox.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

#include <memory>

namespace zor::gui {

namespace {

// The room a window manager's frame and title bar take around the box, as
// far as no shown parent tells it: enough for the usual ones.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
// The text's width before it wraps on a screen of up to twice that: a
// sentence or two a line, a path of a few lines.
constexpr int kWrapWidth = 560;
// Larger than anything else of the box: with the text view this large, the
// box's least size less this is what the rest of the box takes.
constexpr int kProbe = 4000;

// The free area of the screen the box is shown on: the parent's, else the
// one under the pointer, as Qt places a box without a parent.
QRect freeArea(const QWidget *parent)
{
    QScreen *screen = parent != nullptr ? parent->window()->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// The widest box QMessageBox lets itself be: it sizes itself again on every
// layout request and squeezes a wider one's contents.
int widestBox()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const int width = screen != nullptr ? screen->availableGeometry().width() : 800;
    return width <= 1024 ? width : qMin(width - 480, 1000);
}

class TextMessageBox : public QMessageBox
{
public:
    TextMessageBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons, QWidget *parent)
        : QMessageBox(icon, title, text, buttons, parent), view_(new QTextEdit(this))
    {
        // Plain text whatever it holds: a file name with "<b>" stays as it is.
        setTextFormat(Qt::PlainText);
        view_->setObjectName(QLatin1String(kMessageTextName));
        view_->setReadOnly(true);
        view_->setAcceptRichText(false);
        view_->setUndoRedoEnabled(false);
        view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        view_->setFrameShape(QFrame::NoFrame);
        view_->setLineWrapMode(QTextEdit::WidgetWidth);
        view_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Reached by a click, not by Tab: the keyboard goes round the buttons
        // as in any box.
        view_->setFocusPolicy(Qt::ClickFocus);
        // It reads as the box's text, not as a field to type in.
        QPalette palette = view_->palette();
        palette.setBrush(QPalette::Base, palette.brush(QPalette::Window));
        view_->setPalette(palette);
        placeText();
        // The keys work from the moment the box shows, while the keyboard is
        // with the buttons (which keep Enter and Esc): without them Ctrl+C
        // copied nothing until the text was clicked.
        for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Copy))
            connect(new QShortcut(keys, this), &QShortcut::activated, this, &TextMessageBox::copy);
        for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::SelectAll))
            connect(new QShortcut(keys, this), &QShortcut::activated, view_, &QTextEdit::selectAll);
    }

    QTextEdit *view() const { return view_; }

    // The selection as it is; with none, the whole box as Qt's own boxes
    // copy theirs on Windows: title, text and buttons between rules.
    void copy()
    {
        if (view_->textCursor().hasSelection()) {
            view_->copy();
            return;
        }
        const QString rule = QStringLiteral("---------------------------\n");
        QString buttonTexts;
        for (const QAbstractButton *button : buttons())
            buttonTexts += withoutMnemonic(button->text()) + QStringLiteral("   ");
        QGuiApplication::clipboard()->setText(rule + windowTitle() + QLatin1Char('\n') + rule + text()
                                              + QLatin1Char('\n') + rule + buttonTexts + QLatin1Char('\n') + rule);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // Before QMessageBox sizes the box from its layout and QDialog puts
        // it over its parent, inside the screen.
        if (!event->spontaneous()) {
            placeText();
            fitText();
        }
        QMessageBox::showEvent(event);
    }

private:
    // The view in the label's place, showing text(); QMessageBox builds its
    // layout anew when an icon or another text is set.
    void placeText()
    {
        if (view_->toPlainText() != text())
            view_->setPlainText(text());
        auto *grid = qobject_cast<QGridLayout *>(layout());
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (grid == nullptr || label == nullptr || grid->indexOf(view_) >= 0)
            return;
        const int at = grid->indexOf(label);
        if (at < 0)
            return;
        int row = 0;
        int column = 0;
        int rows = 1;
        int columns = 1;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        grid->removeWidget(label);
        label->hide();
        grid->addWidget(view_, row, column, rows, columns);
    }

    // The view's size: the text's own width up to a readable one, and its
    // height up to what the screen leaves beside the rest of the box, the
    // text scrolling beyond that.
    void fitText()
    {
        if (layout() == nullptr || layout()->indexOf(view_) < 0)
            return;
        view_->setFixedSize(kProbe, kProbe);
        layout()->activate();
        const QSize least = layout()->totalMinimumSize();
        const QSize around(least.width() - kProbe, least.height() - kProbe);
        const QRect area = freeArea(parentWidget());
        QSize frame(kFrameWidth, kFrameHeight);
        if (parentWidget() != nullptr && parentWidget()->window()->isVisible()) {
            const QWidget *owner = parentWidget()->window();
            frame = frame.expandedTo(owner->frameGeometry().size() - owner->geometry().size());
        }
        const int roomWidth = qMin(area.width() - frame.width(), widestBox()) - around.width();
        const int roomHeight = area.height() - frame.height() - around.height();

        QTextDocument measure;
        measure.setDefaultFont(view_->document()->defaultFont());
        measure.setDocumentMargin(view_->document()->documentMargin());
        QTextOption option = view_->document()->defaultTextOption();
        option.setWrapMode(QTextOption::NoWrap);
        measure.setDefaultTextOption(option);
        measure.setPlainText(text());
        const int natural = qCeil(measure.size().width());
        const int lines = view_->fontMetrics().lineSpacing();
        int width = qMax(lines, qMin(natural, qMin(qMax(kWrapWidth, area.width() / 2), roomWidth)));
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        measure.setDefaultTextOption(option);
        measure.setTextWidth(width);
        const int height = qCeil(measure.size().height());
        if (height <= roomHeight) {
            view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view_->setFixedSize(width, height);
            return;
        }
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_->verticalScrollBar());
        width = qMax(lines, qMin(width, roomWidth - bar));
        view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view_->setFixedSize(width + bar, qMax(roomHeight, 2 * lines));
    }

    // A button's text as it reads: "&Да" is "Да", "&&" one ampersand.
    static QString withoutMnemonic(const QString &text)
    {
        QString plain;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            plain += text.at(i);
        }
        return plain;
    }

    QTextEdit *view_;
};

} // namespace

QMessageBox *makeMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    auto *box = new TextMessageBox(icon, title, text, buttons, parent);
    box->setDefaultButton(defaultButton);
    if (defaultButton == QMessageBox::No)
        box->setEscapeButton(QMessageBox::No);
    return box;
}

int execMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    const std::unique_ptr<QMessageBox> box(makeMessageBox(parent, icon, title, text, buttons, defaultButton));
    return box->exec();
}

QTextEdit *messageTextView(const QMessageBox *box)
{
    return box != nullptr ? box->findChild<QTextEdit *>(QLatin1String(kMessageTextName)) : nullptr;
}

} // namespace zor::gui
