// libFuzzer target for the settings reader: any file is read without a crash
// or a hang, and any value written into it, whatever the file held before,
// reads back as it was written (Cyrillic, line breaks, lone surrogates and
// text that looks like an escape included).
#include "platform/office/IniFile.h"

#include <cstdint>
#include <cstdlib>

using velmora::office::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini(QString(), bytes);
    const QString section = QStringLiteral("SQL_SERVER");
    (void)ini.readString(section, QStringLiteral("SERVER"), QString());
    (void)ini.readInteger(QStringLiteral("fMain"), QStringLiteral("Gore"), 0);
    (void)ini.hasKey(section, QStringLiteral("conSA"));

    // The same bytes as a value: once read as UTF-8, once as UTF-16 (any code unit).
    const QString values[] = {QString::fromUtf8(bytes),
                              QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / qsizetype(sizeof(QChar)))};
    for (const QString &value : values) {
        if (IniFile::unescapeValue(IniFile::escapeValue(value)) != value)
            std::abort();
        ini.writeString(section, QStringLiteral("KLINIKE"), value);
        if (ini.readString(section, QStringLiteral("KLINIKE"), QStringLiteral("-")) != value)
            std::abort();
    }
    return 0;
}
