#pragma once

#include "screens/analytics/panels/dark_dialog.h"

// How the report arrives at its figures, in six fixed cards.
class AnalyticsGuideDialog : public DarkDialog {
    Q_OBJECT
public:
    explicit AnalyticsGuideDialog(QWidget *parent = nullptr);

    struct GuideCard {
        QString title;
        QString formula;
        QString description;
        QString icon;
        QColor accent;
    };
    static QList<GuideCard> cards();
};
