// "About": the product, its version and the maker's web site.
#pragma once

#include <QDialog>

namespace tessaline {

class AboutBox : public QDialog {
    Q_OBJECT

public:
    // version: the text after "Version ", such as "0.01".
    AboutBox(const QString& version, QWidget* parent = nullptr);
};

}  // namespace tessaline
