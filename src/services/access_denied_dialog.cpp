#include "services/access_denied_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AccessDeniedDialog::AccessDeniedDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(titleText());
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The message sits in a framed box of its own.
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("accessDeniedBox"));
    box->setStyleSheet(QStringLiteral("#accessDeniedBox{background:#FFFFFF;border:2px solid #F44336;border-radius:12px;}"));
    outer->addWidget(box);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);

    auto *title = new QLabel(titleText(), box);
    title->setObjectName(QStringLiteral("accessDeniedTitle"));
    title->setStyleSheet(QStringLiteral("color: #F44336; font-weight: bold; font-size: 16px;"));
    title->setLayoutDirection(Qt::LeftToRight);
    title->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(title);

    auto *message = new QLabel(messageText(), box);
    message->setObjectName(QStringLiteral("accessDeniedMessage"));
    message->setLayoutDirection(Qt::RightToLeft);
    // AlignAbsolute: in a right-to-left widget a bare AlignRight would mean the left edge.
    message->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    message->setWordWrap(true);
    layout->addWidget(message);

    auto *hint = new QLabel(hintText(), box);
    hint->setObjectName(QStringLiteral("accessDeniedHint"));
    hint->setLayoutDirection(Qt::RightToLeft);
    hint->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #616161;"));
    layout->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    auto *back = new QPushButton(backText(), box);
    back->setObjectName(QStringLiteral("accessDeniedBack"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(back);
    layout->addLayout(buttons);
}

AccessDeniedDialog *AccessDeniedDialog::showOver(QWidget *context)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto *dialog = new AccessDeniedDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
