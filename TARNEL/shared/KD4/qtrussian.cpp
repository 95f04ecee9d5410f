#include "qtrussian.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtRussian(QCoreApplication *application, const QString &folder)
{
    const QString where = folder.isEmpty() ? QLibraryInfo::location(QLibraryInfo::TranslationsPath) : folder;
    auto *translator = new QTranslator(application);
    if (translator->load(QStringLiteral("qtbase_ru"), where) && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    // A warning on standard error, not a box: the program works on, only
    // Qt's own words stay English.
    qWarning().noquote() << QStringLiteral("Нет русского перевода текстов Qt (qtbase_ru.qm в %1): "
                                           "стандартные кнопки и диалоги выбора файла останутся английскими")
                                .arg(where);
    return false;
}
