#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "screens/items_screen/panels/info_panel_parts.h"

class BoxListenableObject;
#include "common/widgets/custom_alert.h"
class QVBoxLayout;
namespace yurn {
class BoxImpl;
}

// The working part of a details panel: shows the stored record of one id, follows it
// through edits (shown again) and deletes (gone()), opens the editor behind the
// permission check and deletes behind the permission check and a confirmation.
class DetailsPanel : public QWidget {
    Q_OBJECT
public:
    struct Spec {
        QString id;
        std::shared_ptr<yurn::BoxImpl> box;
        bool compact = false;
        std::function<std::optional<InfoPanelContent>()> content; // none: the record is gone
        std::function<QVariant()> editArgument;
        QString editRoute;
        QString deletePermission;
        QString question;
        QString successText;
        std::function<bool()> doDelete; // false: nothing was deleted (the failure is logged)
    };

    explicit DetailsPanel(Spec spec, QWidget *parent = nullptr);

    InfoPanelBody *body() const { return m_body; }
    CustomAlert *confirmation() const { return m_confirm; }
    void requestEdit();
    void requestDelete();

signals:
    // The record was deleted from this panel.
    void deleted();
    // The record left the box (deleted here or elsewhere).
    void gone();

private:
    void rebuild();
    Spec m_spec;
    QVBoxLayout *m_layout;
    InfoPanelBody *m_body = nullptr;
    BoxListenableObject *m_watch = nullptr;
    QPointer<CustomAlert> m_confirm;
};
