// A backup run in a process of its own, to be killed part-way: backup_writer_peer <folder>
// writes an archive of a few megabytes of text into the folder and, once its temporary
// file is in the folder, prints "writing" and waits, so a test can kill it there.
#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cstdio>

#include "screens/backup_screen/services/backup_tools.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QByteArray text = "{\"notes\":[";
    for (int i = 0; i < 20000; ++i)
        text += (i ? ",{\"noteId\":\"n" : "{\"noteId\":\"n") + QByteArray::number(i) + "\",\"name\":\"" + QByteArray(200, char('a' + i % 26)) + "\"}";
    text += "]}";
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const auto result = BackupTools(true, QStringLiteral("killed"), false)
                            .writeArchive(text, folder, [&](qint64, qint64) {
                                if (QDir(folder).isEmpty(QDir::Files | QDir::Hidden))
                                    return;
                                std::printf("writing\n");
                                std::fflush(stdout);
                                QThread::sleep(60);
                            });
    return result.path ? 0 : 1;
}
