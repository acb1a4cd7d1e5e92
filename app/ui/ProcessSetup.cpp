/*
 * Number and look settings for the whole process, applied before any window is built.
 */
#include "app/ui/ProcessSetup.h"

#include <clocale>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLocale>

namespace tessaline {

void FixNumberFormat() {
    // Makes C library formatting and parsing such as printf and strtod use "."; the QLocale
    // default covers Qt's conversions.
    std::setlocale(LC_NUMERIC, "C");
    QLocale numbers = QLocale::c();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(numbers);
}

void SetApplicationLook() {
    QApplication::setApplicationName(QStringLiteral("Tessaline"));
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));
}

}  // namespace tessaline
