#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "screens/backup_screen/services/backup_jobs.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/backup_screen/services/restore_selection.h"

class NewerStoredQuestion;
class WholeBackupQuestion;
class QCheckBox;
class QLabel;
class QListView;
class QProgressBar;
class QProgressDialog;
class QTabBar;
class QWidget;

// The records of one kind of a backup, as rows of the restore preview: the title and
// two lines, tinted by whether the record is stored (and marked when the stored record
// is newer than the backup's copy), and a check box while the load filter is on.
class RestorePreviewModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { line1Role = Qt::UserRole + 1, line2Role, existsRole, newerRole };
    // The mark of a row whose stored record is newer than the backup's copy.
    static QString newerMark() { return QStringLiteral("نسخه برنامه تازه‌تر است"); }

    explicit RestorePreviewModel(RestoreSelection &selection, QObject *parent = nullptr);
    void show(RestoreSelection::Kind kind);
    RestoreSelection::Kind kind() const { return m_kind; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void refresh();

signals:
    void choicesChanged();

private:
    RestoreSelection &m_selection;
    RestoreSelection::Kind m_kind = RestoreSelection::wares;
};

// The restore screen: pick a backup file, look through its records kind by kind (the
// stored ones tinted, those stored newer than the backup's copies marked and counted),
// choose records (all at first; "only new" and "only newer" filters), confirm; when
// chosen records are stored newer than the backup's copies, the restore first asks
// whether to keep them (NewerStoredQuestion), and, when the stock it leaves depends on
// it and the backup does not tell, whether the backup holds every order and bill
// (WholeBackupQuestion); the chosen records are merged into the boxes and the program
// starts over at the splash screen. The route's argument, when given, is the file to read.
class LoadBackupScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoadBackupScreen(const std::optional<QString> &filePath = std::nullopt, QWidget *parent = nullptr);

    // How a file is chosen: the picker answers with a path or none. Tests replace it.
    using FilePicker = std::function<void(QWidget *parent, std::function<void(std::optional<QString>)> answer)>;
    static void setFilePicker(FilePicker picker);

    const std::optional<QString> &filePath() const { return m_filePath; }
    RestoreSelection &selection() { return m_selection; }
    RestoreSelection::Kind currentKind() const { return m_kind; }
    bool isBusy() const { return m_reader || m_restorer; }
    // Why the chosen file could not be read, or empty.
    const QString &readError() const { return m_readError; }

    void pickFile();
    void loadFile(const QString &path);
    void showKind(RestoreSelection::Kind kind);
    void setFilterEnabled(bool on);
    void setOnlyNew(bool on);
    void setOnlyNewer(bool on);
    void toggleSelectAll(bool on);
    // Confirms: restores the chosen records. Refused without a readable file and while a
    // restore runs; the window cannot be closed until it ends. When chosen records are
    // stored newer than the backup's copies, asks first (newerQuestion) and restores on
    // the answer; true when the restore started or the question was asked.
    bool loadBackup();
    // The question asked before a restore, while it is open.
    NewerStoredQuestion *newerQuestion() const;
    // How the stored records newer than the backup's copies are told: their number and,
    // with it, their kinds ("سفارشات: ۲، کالاها: ۱"); empty with none.
    static QString newerKinds(const RestoreSelection &selection, bool chosenOnly);
    // The line under the file that tells them.
    static QString newerText(qint64 count, const QString &kinds);
    // What the preview of a kind the file holds none of says.
    static QString emptyKindText(RestoreSelection::Kind kind);
    QLabel *newerLabel() const { return m_newerLabel; }

    static inline const QString restoreRunning = QStringLiteral("بازیابی در جریان است؛ تا پایان آن صبر کنید");
    // The progress text of a restore's merge: "در حال بازیابی… ۱۲,۰۰۰ از ۵۰,۰۰۰ رکورد".
    static QString mergingText(qint64 done, qint64 total);
    // The progress text while a file is read for the preview: what is read and how far,
    // "خواندن سفارشات … ۴۵٪" (the file, before its first records).
    static QString readingText(std::optional<RestoreSelection::Kind> kind, qint64 done, qint64 total);

    QTabBar *tabs() const { return m_tabs; }
    QListView *preview() const { return m_list; }
    RestorePreviewModel *model() const { return m_model; }
    QLabel *fileLabel() const { return m_fileLabel; }
    QWidget *previewCard() const { return m_previewCard; }
    // Shown while the chosen file is read: the text and the bar.
    QLabel *readProgressText() const { return m_readText; }
    QProgressBar *readProgressBar() const { return m_readBar; }
    QCheckBox *selectAllBox() const { return m_selectAll; }

signals:
    // The reading of the chosen file shows `text` (readingText).
    void readProgress(const QString &text);
    void fileRead(bool ok);
    void restoreFinished(const LoadBackupTools::RestoreReport &report);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void applyFilter();
    void showReading(std::optional<RestoreSelection::Kind> kind, qint64 done, qint64 total);
    // Asks whether the backup is whole where the stock depends on it, then restores.
    void restoreWith(LoadBackupTools::NewerStored newer);
    void startRestore(LoadBackupTools::NewerStored newer, std::optional<bool> whole);

    std::optional<QString> m_filePath;
    QString m_readError;
    RestoreSelection m_selection;
    RestoreSelection::Kind m_kind = RestoreSelection::wares;

    QTabBar *m_tabs = nullptr;
    QLabel *m_fileLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_readText = nullptr;
    QProgressBar *m_readBar = nullptr;
    QCheckBox *m_filter = nullptr;
    QCheckBox *m_onlyNew = nullptr;
    QCheckBox *m_onlyNewer = nullptr;
    QWidget *m_previewCard = nullptr;
    QLabel *m_previewTitle = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_emptyKind = nullptr; // said in the preview of a kind the file holds none of
    QLabel *m_newerLabel = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QListView *m_list = nullptr;
    RestorePreviewModel *m_model = nullptr;
    QPointer<PreviewBackupJob> m_reader;
    QPointer<RestoreJob> m_restorer;
    QPointer<QProgressDialog> m_progress;
    QPointer<NewerStoredQuestion> m_question;
    QPointer<WholeBackupQuestion> m_wholeQuestion;
};
