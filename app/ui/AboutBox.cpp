/*
 * Builds the modal About dialog from Qt widgets. It shows an icon from the style, the product name
 * in a bold font half again as large, the version line, a description and a clickable link to the
 * maker's site, above an OK button that accepts the dialog. Each widget gets an object name, so
 * findChild can reach it. Widgets are created with the dialog as parent, and the nested layouts
 * pass to the outer layout when added, so Qt deletes them all with the dialog.
 */
#include "app/ui/AboutBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tessaline {

namespace {

constexpr const char* kMakerSite = "https://www.varnholt.example/";

}  // namespace

AboutBox::AboutBox(const QString& version, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    // The icon is the style's standard computer icon, drawn at 48 by 48 pixels, so no image file
    // is needed.
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));

    auto* product = new QLabel(QStringLiteral("Tessaline"), this);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont big = product->font();
    big.setBold(true);
    // Scaling by 1.5 keeps the name in proportion to the platform's default font: 10 pt becomes 15
    // pt.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    product->setFont(big);
    auto* versionLabel = new QLabel(QStringLiteral("Version ") + version, this);
    versionLabel->setObjectName(QStringLiteral("Version"));
    auto* comments = new QLabel(QStringLiteral("Utility dedicated to testing and troubleshooting of Varnholt products"), this);
    comments->setObjectName(QStringLiteral("Comments"));
    // A rich-text link opens in the desktop's browser; failures go unreported.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:blue\">%1</a>").arg(QLatin1String(kMakerSite)), this);
    link->setObjectName(QStringLiteral("WebLink"));
    // Without this a click would only emit linkActivated and open nothing.
    link->setOpenExternalLinks(true);
    link->setCursor(Qt::PointingHandCursor);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(versionLabel);
    texts->addWidget(comments);
    texts->addWidget(link);
    auto* top = new QHBoxLayout;
    // Top alignment keeps the icon beside the product name when the text column is taller.
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* bottom = new QHBoxLayout;
    // The stretches on both sides centre the button.
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addStretch();
    // Passing the dialog installs this as its layout, so the widgets and nested layouts added
    // below end up owned by the dialog.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

}  // namespace tessaline
