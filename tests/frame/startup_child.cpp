// The program's body in a process of its own, for the start-up tests.  It
// answers the device selection dialog ("--row N": select row N and click
// OK; "--cancel": click Cancel) and every box (OK), closes the main window
// as soon as it shows, and prints on standard output, one "key<TAB>value"
// line each (UTF-8, line feeds in texts as "\n"):
//   modal   class, title, text, "parent"/"none", icon, button count
//   window  the main window's title
//   cancel  the device selection dialog's Cancel button
//   qttexts Qt's own words once the main window shows (qt_texts.h)
//   display the application's display name
//   file    the configuration file's name
//   rts     the number of remote terminals in the configuration
//   handles the VISA and carrier handles still open
//   peak    the process's peak resident memory, in kB
//   read    the bytes the process read from files and pipes (rchar)
//   exit    the body's exit code (also the process's)
// "--as-operator" first gives up root's right to read and write any file, so
// that a file's permissions hold for the program as for an operator.
// "--stay" keeps the main window open, once its "window" line is out, until
// the standard input ends: a workbench that runs while a test starts others.
// Meanwhile it takes commands from its standard input, one a line (its
// first word; the rest tells one line from another), and prints
// "done<TAB>line" after each:
//   save    the main window's "Сохранить" (a box it shows is answered OK)
//   tick    a transmitter setting changed, then the transmitter window's
//           5 s save at once
//   saveas  the main window's "Сохранить как ...", the rest of the line
//           typed into its dialog as the name (a box it shows is answered
//           OK)
// "--no-kernel-locks" refuses every flock of the process (ENOLCK), as where
// its file system keeps no such locks.
// "--add N", once the main window shows, adds the terminals 1 to N through
// its "Добавить" (each saved as the window saves it), then prints
//   added   the number of remote terminals in the configuration
#include "devicesession.h"
#include "mainwindow.h"
#include "modal_answerer.h"
#include "no_kernel_locks.h"
#include "proc_figures.h"
#include "qt_texts.h"
#include "startup.h"
#include "txcfg.h"

#include <platform/sim.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void print(const char *key, const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::printf("%s\t%s\n", key, escaped.toUtf8().constData());
}

// Drops root's rights to pass file permissions, before any thread starts
// (threads take the rights of the thread that starts them).  False when
// they stay.
bool dropFileRights()
{
    if (geteuid() != 0)
        return true;
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned rights = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~rights;
    data[0].permitted &= ~rights;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--as-operator") == 0 && !dropFileRights()) {
            std::fprintf(stderr, "cannot give up root's file rights\n");
            return 3;
        }
        // Before any thread starts: each takes the filter of the one that
        // starts it.
        if (std::strcmp(argv[i], "--no-kernel-locks") == 0 && !zor::test::refuseKernelLocks()) {
            std::fprintf(stderr, "cannot refuse the kernel's locks\n");
            return 3;
        }
    }
    QApplication application(argc, argv);
    int row = -1;
    int adding = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--row") == 0)
            row = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--add") == 0)
            adding = std::atoi(argv[i + 1]);
    }

    zor::test::ModalAnswerer answerer;
    int nextTerminal = 1;
    QString saveAsName; // what "saveas" types
    const std::function<void(QWidget *)> answer = [row, &nextTerminal, &saveAsName](QWidget *modal) {
        // As typed: the name field has the focus, so selectFile() would not
        // fill it.
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(saveAsName);
            static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
            return;
        }
        // The new terminal's dialog: the next number.
        if (QWidget *number = modal->findChild<QWidget *>(QStringLiteral("numEdit"))) {
            number->setProperty("value", nextTerminal++);
            static_cast<QDialog *>(modal)->accept();
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
            return;
        }
        auto *buttons = modal->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        auto *table = modal->findChild<QTableWidget *>(QStringLiteral("table"));
        if (buttons && buttons->button(QDialogButtonBox::Cancel))
            print("cancel", buttons->button(QDialogButtonBox::Cancel)->text());
        if (buttons && table && row >= 0 && row < table->rowCount()) {
            table->selectRow(row);
            buttons->button(QDialogButtonBox::Ok)->click();
        } else if (buttons) {
            buttons->button(QDialogButtonBox::Cancel)->click();
        }
        // A dialog that is still open was not the one expected.
        if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
            dialog->reject();
    };
    for (int i = 0; i < 6 + adding; ++i)
        answerer.answerNextWith(answer);

    bool stay = false;
    for (int i = 1; i < argc; ++i)
        stay = stay || std::strcmp(argv[i], "--stay") == 0;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray commands;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            stay = false;
            return;
        }
        commands.append(buffer, int(n));
        for (int end = commands.indexOf('\n'); end >= 0; end = commands.indexOf('\n')) {
            // Its first word; the rest tells one from another in the records.
            const QByteArray line = commands.left(end);
            const QByteArray command = line.split(' ').value(0);
            commands.remove(0, end + 1);
            zor::device::CommonConfig &common = DeviceSession::instance().config()->common;
            if (command == "save" && zor::gui::mainWindow != nullptr) {
                answerer.answerNextWith(answer);
                zor::gui::mainWindow->save();
            } else if (command == "saveas" && zor::gui::mainWindow != nullptr) {
                saveAsName = QString::fromUtf8(line.mid(command.size() + 1));
                answerer.answerNextWith(answer);
                answerer.answerNextWith(answer);
                zor::gui::mainWindow->saveAs();
            } else if (command == "tick" && common.tx_cfg() != nullptr) {
                common.tx_cfg()->set_txa_rft(common.reg_txa_rft == 0 ? 1 : common.reg_txa_rft - 1);
                common.tx_cfg()->checkSave();
            }
            print("done", QString::fromUtf8(line));
            std::fflush(stdout);
        }
    });
    input.setEnabled(stay);
    bool announced = false; // "window" printed while staying

    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                if (!announced && adding > 0 && zor::gui::mainWindow != nullptr) {
                    for (int n = 0; n < adding; ++n)
                        zor::gui::mainWindow->addDevice();
                    adding = 0;
                    print("added", QString::number(DeviceSession::instance().config()->rt.size()));
                }
                if (!announced)
                    print("window", w->windowTitle());
                if (stay) {
                    announced = true;
                    std::fflush(stdout);
                    break;
                }
                print("qttexts", zor::test::qtStandardTexts().join(QLatin1Char('\t')));
                // Closing tears the user interface down: the rest of the
                // list may be gone.
                w->close();
                break;
            }
    });
    closer.start();

    const int exitCode = runWorkbench(application);

    for (const zor::test::ModalRecord &r : answerer.records())
        print("modal", QStringList{r.className, r.title, r.text, r.parent ? "parent" : "none",
                                   QString::number(int(r.icon)), QString::number(r.buttonTexts.size())}
                           .join(QLatin1Char('\t')));
    print("display", QGuiApplication::applicationDisplayName());
    DeviceSession &session = DeviceSession::instance();
    print("file", QString::fromLocal8Bit(session.confFile()->file_name().c_str()));
    print("rts", QString::number(session.config()->rt.size()));
    print("handles", QString::number(zorsim::openHandles()));
    print("peak", QString::number(zor::test::statusKb("VmHWM:")));
    print("read", QString::number(zor::test::bytesRead()));
    print("exit", QString::number(exitCode));
    std::fflush(stdout);
    return exitCode;
}
