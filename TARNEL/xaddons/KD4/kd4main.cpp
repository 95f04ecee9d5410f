#include "kd4main.h"

#include "kd4window.h"
#include "qtrussian.h"
#include "selectdevicedlg.h"

#include <QApplication>
#include <QString>

int kd4Main(int &argc, char **argv)
{
    QApplication application(argc, argv);
    installQtRussian(&application);
    QString devname;

    SelectDeviceDlg dialog;
    dialog.scan();
    if (dialog.exec() == QDialog::Rejected)
        return 1;
    devname = dialog.resource();

    // A top-level window of its own: closing it ends the event loop.  It is
    // shown even when the module did not open (its box has said why), so the
    // operator sees which resource failed.
    Kd4Window window;
    window.open_device(devname);
    window.show();
    return application.exec();
}
