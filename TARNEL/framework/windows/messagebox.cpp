#include "messagebox.h"

#include <memory>

namespace zor::core {

namespace {

// Characters of a run without a break chance after which one is made: short
// enough for the narrowest box, long enough to keep words whole.
constexpr int kBreakRun = 24;
constexpr QChar kZeroWidthSpace(0x200B);

} // namespace

QString breakablePaths(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int run = 0;
    for (const QChar c : text) {
        if (run >= kBreakRun && !c.isSpace()) {
            out += kZeroWidthSpace;
            run = 0;
        }
        out += c;
        if (c == QLatin1Char('/')) {
            out += kZeroWidthSpace;
            run = 0;
        } else {
            run = c.isSpace() ? 0 : run + 1;
        }
    }
    return out;
}

QMessageBox *makeMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    auto *box = new QMessageBox(icon, title, breakablePaths(text), buttons, parent);
    // Plain text whatever it holds: a file name with "<b>" stays as it is.
    box->setTextFormat(Qt::PlainText);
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

} // namespace zor::core
