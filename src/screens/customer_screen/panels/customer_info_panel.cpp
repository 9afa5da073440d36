/*
 * Builds the details of one customer and puts them in two hosts, a dialog and a panel beside the
 * list. Each host makes a details view, fills its button row with a delete and a change button,
 * and may watch the customer box. A change in the box leads to follow(), which reads the record
 * again by its id and either shows it anew or ends the display when it is gone. Edits made on
 * another screen come back by that same path. Deletion goes through one shared confirmation, whose
 * answer arrives later in a callback, so the callbacks hold guarded pointers.
 */
#include "screens/customer_screen/panels/customer_info_panel.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/empty_holder.h"
#include "common/widgets/info_panel_row.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "screens/customer_screen/services/customer_tools.h"
#include "screens/customer_screen/widgets/avatar.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/home_screen/widgets/layout_tools.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"

namespace {

// Gives a copy of the record as the box holds it now. A closed box and a missing record both give
// nullopt, so the follow() methods treat the two alike, as a customer who is gone.
std::optional<User> storedCustomer(const QString &id)
{
    if (!YurnBoxes::isOpen(YurnBoxes::customerDb))
        return std::nullopt;
    const auto c = YurnBoxes::getCustomers().get(yurn::Key(id.toStdString()));
    return c ? std::optional<User>(*c) : std::nullopt;
}

ActionButton *button(const QString &label, const QString &icon, const char *name, QColor color,
                     std::function<void()> action)
{
    // Both hosts build their buttons here with the same two object names, so a lookup by name has
    // to start from one host and not from the whole window.
    ActionButtonOptions o;
    o.label = label;
    o.icon = icon;
    o.height = 34;
    o.bgColor = color;
    auto *b = new ActionButton(std::move(action), o);
    b->setObjectName(QLatin1String(name));
    return b;
}

const QColor kRed(0xE5, 0x39, 0x35);
const QColor kBlue(0x1E, 0x88, 0xE5);

} // namespace

// ---------------------------------------------------------------- details view

CustomerDetailsView::CustomerDetailsView(const User &customer, QWidget *parent) : QWidget(parent), m_customer(customer)
{
    // The three parts get layouts of their own so that each can be refilled alone: rebuild()
    // empties the header and reuses the rows, but leaves the button row alone, because its buttons
    // belong to the host and are added only once. rebuild() comes last since it needs the layouts
    // in place.
    setObjectName(QStringLiteral("customerDetails"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = new QVBoxLayout;
    column->addLayout(m_header);
    m_buttons = new QHBoxLayout;
    column->addLayout(m_buttons);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    column->addStretch();
    rebuild();
}

void CustomerDetailsView::setCustomer(const User &customer)
{
    m_customer = customer;
    rebuild();
}

QList<std::pair<QString, QString>> CustomerDetailsView::infoRows(const User &c)
{
    // Each customer gives the same nine pairs in the same order, with an empty string for a
    // missing value. rebuild() counts on this: it matches old row widgets to new values by
    // position and does not update their labels. A score of 0 still goes through showNumber; only
    // an absent score is left blank.
    return {
        {QStringLiteral("نام:"), c.name},
        {QStringLiteral("نام خانوادگی:"), c.lastName.value_or(QString())},
        {QStringLiteral("نام مستعار:"), c.nickName.value_or(QString())},
        {QStringLiteral("شماره تلفن اول:"), c.phone.value_or(QString())},
        {QStringLiteral("شماره تلفن دیگر:"), CustomerTools::otherPhonesLine(c)},
        {QStringLiteral("توضیحات:"), c.description.value_or(QString())},
        {QStringLiteral("تاریخ ثبت:"), CustomerTools::dateWords(c.createDate)},
        {QStringLiteral("تاریخ ویرایش:"), CustomerTools::dateWords(c.modifiedDate)},
        {QStringLiteral("امتیاز:"), c.score ? utils::showNumber(*c.score, 1) : QString()},
    };
}

QList<std::pair<QString, QString>> CustomerDetailsView::rows() const
{
    // Reads the texts back from the row widgets and not from m_customer, so the result is what the
    // panel really displays.
    QList<std::pair<QString, QString>> out;
    for (auto *row : findChildren<InfoPanelRow *>())
        out.append({row->titleText(), row->valueText()});
    return out;
}

void CustomerDetailsView::rebuild()
{
    LayoutTools::clearLayout(m_header);
    const User &c = m_customer;

    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("customerPicture"));
    // 320 x 180 where there is room; a narrower window shows the picture's middle part.
    const QSize pictureSize(320, 180);
    // The height is 180 at both ends while the width may run from 200 to 320, so a narrow panel
    // cuts the sides of the centred picture and does not squeeze it.
    picture->setMinimumSize(200, pictureSize.height());
    picture->setMaximumSize(pictureSize);
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("background:#ECEFF1;border-radius:12px;"));
    // A path here means only that the record names a picture. Whether the file can be loaded shows
    // in the null check on the pixmap below.
    const std::optional<QString> picturePath = CustomerTools::picturePath(c.image);
    if (picturePath) {
        const QPixmap pix = Avatar::cropped(*picturePath, pictureSize);
        if (pix.isNull()) {
            ErrorHandler::errorManger(this, QStringLiteral("cannot read ") + *picturePath,
                                      {.route = QStringLiteral("CustomerDetailsView"),
                                       .title = QStringLiteral("InfoPanelDesktop widget load image error")});
            EmptyHolderOptions o;
            o.height = 180;
            auto *empty = new EmptyHolder(QStringLiteral("بارگذاری تصویر با مشکل مواجه شده است"), QStringLiteral("image"), o);
            empty->setObjectName(QStringLiteral("pictureUnreadable"));
            m_header->addWidget(empty, 0, Qt::AlignHCenter);
            // The label has no parent and is in no layout yet, so it has to be deleted by hand.
            // Setting the pointer to null keeps the code below from adding it next to the holder
            // that took its place.
            picture->deleteLater();
            picture = nullptr;
        } else {
            picture->setPixmap(pix);
        }
    } else {
        // The stand-in icon sits in the middle of a picture-sized canvas, so the box keeps the
        // picture's width.
        QPixmap canvas(pictureSize);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // Centres the 110 pixel icon: (320 - 110) / 2 = 105 from the left and (180 - 110) / 2 = 35
        // from the top.
        painter.drawPixmap((pictureSize.width() - 110) / 2, (pictureSize.height() - 110) / 2,
                           KitStyle::icon(QStringLiteral("person"), QColor(0x90, 0xA4, 0xAE), 110).pixmap(110, 110));
        // The painter must let go of the canvas before the pixmap is copied into the label.
        painter.end();
        picture->setPixmap(canvas);
    }
    if (picture)
        m_header->addWidget(picture, 0, Qt::AlignHCenter);
    auto *nameBox = new QWidget;
    auto *nameRow = new QHBoxLayout(nameBox);
    nameRow->addWidget(new Avatar(picturePath, 44));
    auto *names = new QVBoxLayout;
    auto *full = LayoutTools::boldLabel(c.fullName(), 1.15);
    full->setObjectName(QStringLiteral("customerFullName"));
    // A long name or nickname wraps inside the panel: unwrapped it would widen the details
    // past what the panel shows, cutting the buttons and the rows' values.
    full->setWordWrap(true);
    names->addWidget(full);
    auto *nick = new QLabel(c.nickName.value_or(QString()));
    nick->setObjectName(QStringLiteral("customerNickName"));
    nick->setWordWrap(true);
    names->addWidget(nick);
    // The stretch of 1 gives the names all the width the round picture leaves, which is the width
    // their text wraps to.
    nameRow->addLayout(names, 1);
    m_header->addWidget(nameBox);

    // The rows are the same for every customer: another customer changes their values only.
    const auto rows = infoRows(c);
    QList<InfoPanelRow *> shown;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *row = qobject_cast<InfoPanelRow *>(m_rows->itemAt(i)->widget()))
            shown << row;
    // On the first build the layout is empty, so 0 differs from 9 and nine rows are created. On
    // later builds the counts agree and the loop below only sets values, which keeps the widgets
    // in place.
    if (shown.size() != rows.size()) {
        LayoutTools::clearLayout(m_rows);
        shown.clear();
    }
    for (int i = 0; i < rows.size(); ++i) {
        const auto &[label, value] = rows.at(i);
        // An empty text is passed on as no value, so InfoPanelRow can tell a missing value from a
        // given one.
        const std::optional<QString> v = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        if (i < shown.size())
            shown.at(i)->setValue(v);
        else
            m_rows->addWidget(new InfoPanelRow(label, v));
    }
}

// ---------------------------------------------------------------- deletion

CustomAlert *askDeleteCustomer(QWidget *from, const User &customer, std::function<void()> done)
{
    // A refused permission ends here with null and no dialog, so callers must be ready to store a
    // null confirmation.
    if (!UserTools::userPermission(from, QStringLiteral("deleteCustomer")))
        return nullptr;
    // The confirmation is a child of the window and not of `from`, so it can outlive the widget
    // that asked. The guard turns null in that case.
    QPointer<QWidget> guard(from);
    // The action needs the dialog it belongs to, but it is written before that dialog exists. The
    // shared cell is captured empty and filled once the constructor has returned; as a QPointer it
    // also turns null when the dialog is destroyed.
    auto alert = std::make_shared<QPointer<CustomAlert>>();
    auto *dialog = new CustomAlert(
        QStringLiteral("آیا از حدف مشتری مطمئن هستید؟"),
        [guard, customer, done, alert] {
            try {
                CustomerTools::deleteCustomers({customer});
            } catch (const std::exception &e) {
                // A failed deletion is reported and the confirmation closes with false. The return
                // skips `done`, so the host keeps showing the customer.
                ErrorHandler::errorManger(guard.data(), e,
                                          {.showSnackbar = true, .title = QStringLiteral("خطا در حذف مشتری")});
                if (*alert)
                    (*alert)->closeWith(false);
                return;
            }
            if (*alert)
                (*alert)->closeWith(true);
            // The deletion may already have led the host to close through its own follow(), so
            // `done` runs only while the asking widget is still there.
            if (guard && done)
                done();
        },
        {}, nullptr, from->window());
    *alert = dialog;
    // Nobody has to delete the dialog: closing it does, and the QPointers that the hosts keep then
    // turn null.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// ---------------------------------------------------------------- dialog

CustomerInfoPanel::CustomerInfoPanel(const User &customer, Mode mode, QWidget *parent)
    : CustomDialog(customer.fullName(), new CustomerDetailsView(customer), {}, parent), m_mode(mode)
{
    setObjectName(QStringLiteral("customerInfoPanel"));
    // The view was created inside the call to the base constructor, so there was no variable to
    // keep it in. It is found again by its type, which works as long as the dialog holds a single
    // details view.
    m_details = findChild<CustomerDetailsView *>();
    const bool holder = mode == Mode::holder;
    m_details->buttonRow()->addWidget(button(QStringLiteral("حذف"), QStringLiteral("delete"), "customerDelete", kRed,
                                             [this] { removeOrDelete(); }));
    m_details->buttonRow()->addWidget(button(holder ? QStringLiteral("تغییر طرف حساب") : QStringLiteral("ویرایش"),
                                             holder ? QStringLiteral("person") : QStringLiteral("edit"),
                                             "customerChange", kBlue, [this] { changeOrEdit(); }));
    m_watcher = new BoxWatcher(this);
    // In holder mode the box is not watched, so the dialog keeps the customer it was opened with
    // until it closes.
    if (!holder && YurnBoxes::isOpen(YurnBoxes::customerDb)) {
        m_watcher->watch(YurnBoxes::getCustomers());
        connect(m_watcher, &BoxWatcher::changed, this, &CustomerInfoPanel::follow);
    }
}

void CustomerInfoPanel::follow()
{
    const auto stored = storedCustomer(m_details->customer().userId);
    if (!stored) {
        closeWith(false);
        return;
    }
    m_details->setCustomer(*stored);
}

void CustomerInfoPanel::removeOrDelete()
{
    // Here "delete" only tells the opener to drop its customer. The record in the box is not
    // touched.
    if (m_mode == Mode::holder) {
        closeWith(QStringLiteral("delete"));
        return;
    }
    QPointer<CustomerInfoPanel> self(this);
    m_alert = askDeleteCustomer(this, m_details->customer(), [self] {
        if (self)
            self->closeWith(false);
    });
}

void CustomerInfoPanel::changeOrEdit()
{
    QPointer<CustomerInfoPanel> self(this);
    if (m_mode == Mode::holder) {
        utils::goTo(this, QStringLiteral("/CustomerListScreen"), QVariant(QStringLiteral("addBook")),
                    [self](const std::optional<QVariant> &result) {
                        // Only a result that really holds a User closes the dialog and passes the
                        // customer on. With no result or one of another type the dialog stays open
                        // as it was.
                        if (self && result && result->metaType() == QMetaType::fromType<User>())
                            self->closeWith(*result);
                    });
        return;
    }
    // No result is awaited: a saved edit changes the box, and follow() then brings the new values
    // in.
    utils::goTo(this, QStringLiteral("/addCustomerScreen"), QVariant::fromValue(m_details->customer()));
}

// ---------------------------------------------------------------- side panel

CustomerInfoPanelDesktop::CustomerInfoPanelDesktop(const User &customer, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("customerInfoPanelDesktop"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The details scroll inside the panel: the panel is as high as the list beside it, and
    // the page around them stays still. The bar shows only when the rows run past the foot.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("customerDetailsScroll"));
    // The view takes the width of the scroll area, so long texts wrap to it. With the horizontal
    // bar off, anything wider would be cut.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_details = new CustomerDetailsView(customer);
    // The margin is set on the view, inside the scroll area, so it scrolls with the details while
    // the bar stays at the panel's edge.
    m_details->setContentsMargins(9, 9, 9, 9);
    scroll->setWidget(m_details);
    column->addWidget(scroll);
    m_details->buttonRow()->addWidget(button(QStringLiteral("حذف"), QStringLiteral("delete"), "customerDelete", kRed,
                                             [this] { deleteCustomer(); }));
    m_details->buttonRow()->addWidget(button(QStringLiteral("ویرایش"), QStringLiteral("edit"), "customerChange", kBlue,
                                             [this] { edit(); }));
    // A plain widget does not paint its palette's window colour by itself when it is a child, so
    // the white needs this switch.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_watcher = new BoxWatcher(this);
    // This is the one place where watching starts. If the box is closed now, the panel does not
    // begin to follow it later.
    if (YurnBoxes::isOpen(YurnBoxes::customerDb)) {
        m_watcher->watch(YurnBoxes::getCustomers());
        connect(m_watcher, &BoxWatcher::changed, this, &CustomerInfoPanelDesktop::follow);
    }
}

void CustomerInfoPanelDesktop::follow()
{
    const auto stored = storedCustomer(m_details->customer().userId);
    if (!stored) {
        // The panel does not remove itself. It only tells its owner, who has to take it away.
        emit deleted();
        return;
    }
    m_details->setCustomer(*stored);
}

void CustomerInfoPanelDesktop::deleteCustomer()
{
    // The same deletion can also reach follow(), whose signal may lead the owner to drop the panel
    // before this callback runs, so the pointer is checked first.
    QPointer<CustomerInfoPanelDesktop> self(this);
    m_alert = askDeleteCustomer(this, m_details->customer(), [self] {
        if (self)
            emit self->deleted();
    });
}

void CustomerInfoPanelDesktop::edit()
{
    utils::goTo(this, QStringLiteral("/addCustomerScreen"), QVariant::fromValue(m_details->customer()));
}
