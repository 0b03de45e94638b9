// Feeds every file of the given folders (or the given files) through the fuzz entry
// point: the corpus becomes a regression test of the normal and sanitizer builds.
//   --load FILE        loads FILE as the program does and prints how it ended
//   --write-hostile DIR writes the generated hostile templates into DIR
#include "report/fuzz/hostiletemplates.h"
#include "report/fuzz/templateexercise.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv)
{
    ensureGuiApplication();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.size() == 2 && arguments[0] == u"--load") {
        const QString error = exerciseTemplateFile(arguments[1]);
        std::printf("%s\n", error.isEmpty() ? "printed" : error.left(300).toUtf8().constData());
        return 0;
    }
    if (arguments.size() == 2 && arguments[0] == u"--write-hostile") {
        for (const HostileTemplate &h : hostileTemplates()) {
            QFile file(QDir(arguments[1]).filePath(QString::fromLatin1(h.name) + QStringLiteral(".tpl")));
            if (!file.open(QIODevice::WriteOnly) || file.write(h.content()) < 0)
                return 1;
        }
        return 0;
    }
    QStringList files;
    for (const QString &argument : arguments) {
        if (QFileInfo(argument).isDir()) {
            QDirIterator it(argument, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files.append(it.next());
        } else {
            files.append(argument);
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "no corpus files\n");
        return 1;
    }
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = file.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    }
    std::printf("replayed %lld files\n", static_cast<long long>(files.size()));
    return 0;
}
