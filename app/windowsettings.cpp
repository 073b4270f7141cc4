// SPDX-License-Identifier: Apache-2.0
#include "windowsettings.h"

#include "archivesender/tokenfile.h"
#include "callstore/callstore.h"
#include "format/messages.h"

#include <QSettings>
#include <QStringList>

#include <cmath>

namespace {

// A value as the user wrote it: QSettings reads a text with commas as a list.
QString writtenValue(const QVariant &value)
{
    // The parts are rejoined with a comma and one space, whatever spacing the file had:
    // "Rio,Centro" comes back as "Rio, Centro".
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// archive/url and archive/token, both or neither. The token is a secret: a
// rejected one is not repeated in the pane, and a file others may read is
// not used to send.
void readArchive(const QSettings &ini, const std::filesystem::path &file, WindowSettings &settings)
{
    const bool hasUrl = ini.contains(QStringLiteral("archive/url"));
    const bool hasToken = ini.contains(QStringLiteral("archive/token"));
    // One key is enough to go on: with archive/url alone, the token reads as empty and is rejected
    // below.
    if (!hasUrl && !hasToken)
        return;
    const QString url = writtenValue(ini.value(QStringLiteral("archive/url"))).trimmed();
    const QString token = writtenValue(ini.value(QStringLiteral("archive/token"))).trimmed();
    // Filled aside and moved into the settings only after every check, so an early return leaves
    // settings.archive empty and nothing is half set.
    ArchiveSettings archive;
    try {
        archive.url = archivesender::parseArchiveUrl(url.toStdString());
    } catch (const archivesender::BadArchiveUrl &) {
        settings.problems.push_back(
            msg::settingRejectedText(file.string(), msg::Setting::ArchiveUrl, url.toStdString()));
        return;
    }
    // An unquoted comma in the token also ends here, because writtenValue puts a space after it.
    if (token.isEmpty() || token.contains(QLatin1Char(' '))) {
        settings.problems.push_back(
            msg::settingRejectedText(file.string(), msg::Setting::ArchiveToken, {}));
        return;
    }
    try {
        // Checks the settings file itself, since that is where the token is written. Only
        // UnsafeSecretFile is turned into a problem; another exception would leave this function.
        archivesender::checkOwnerOnly(file);
    } catch (const archivesender::UnsafeSecretFile &) {
        settings.problems.push_back(msg::archiveTokenExposedText(file.string()));
        return;
    }
    archive.token = token.toStdString();
    settings.archive = std::move(archive);
}

// recording/format and recording/bitrate. The window records mono: a
// bitrate is checked against its format's mono range, after the format.
void readRecording(const QSettings &ini, const std::filesystem::path &file,
                   WindowSettings &settings)
{
    const auto reject = [&](msg::Setting setting, const QString &value) {
        settings.problems.push_back(
            msg::settingRejectedText(file.string(), setting, value.toStdString()));
    };
    // The format must be settled before the bitrate, which is checked against
    // settings.recordingFormat. After a rejected code that is still the default format.
    if (ini.contains(QStringLiteral("recording/format"))) {
        const QString code = writtenValue(ini.value(QStringLiteral("recording/format"))).trimmed();
        if (const audiofile::Format *format = audiofile::formatWithCode(code.toStdString()))
            settings.recordingFormat = format;
        else
            reject(msg::Setting::RecordingFormat, code);
    }
    if (ini.contains(QStringLiteral("recording/bitrate"))) {
        const QString text = writtenValue(ini.value(QStringLiteral("recording/bitrate"))).trimmed();
        bool isNumber = false;
        const int bitrate = text.toInt(&isNumber);
        // toInt gives 0 for text that is no number or overflows. A written 0 is rejected too,
        // although 0 is the field's default, and the number test runs before bitrateProblem sees
        // the value. The argument 1 is the channel count.
        if (!isNumber || bitrate <= 0 ||
            !audiofile::bitrateProblem(*settings.recordingFormat, 1, bitrate).empty())
            reject(msg::Setting::RecordingBitrate, text);
        else
            settings.recordingBitrate = bitrate;
    }
}

// recording/never and recording/only, relative to the settings' folder.
void readRecordingLists(QSettings &ini, const std::filesystem::path &file, WindowSettings &settings)
{
    // Each key is paired with a pointer to the list it fills, so one body serves both, and a
    // failure in the first does not stop the second from being read.
    for (const auto &[key, list] : {std::pair{"recording/never", &settings.recordingLists.never},
                                    std::pair{"recording/only", &settings.recordingLists.only}}) {
        if (!ini.contains(QString::fromLatin1(key)))
            continue;
        // Joined to the settings' folder below; an absolute path replaces that folder instead.
        const std::string named =
            writtenValue(ini.value(QString::fromLatin1(key))).trimmed().toStdString();
        try {
            *list = calls::NumberList::read(file.parent_path() / named);
        } catch (const calls::NumberListError &error) {
            settings.problems.push_back(
                msg::recordingListUnusableText(file.string(), key, error.what()));
            // When read throws, the list keeps its default, which looks the same as no list
            // configured. This flag is what tells the two apart.
            settings.recordingListUnusable = true;
        }
    }
}

} // namespace

// Starts from the defaults and lets each key that passes its check replace one. Bad values are
// added to problems and reading goes on, so one call reports them all, in the order the keys are
// read here.
WindowSettings readWindowSettings(const std::optional<std::filesystem::path> &file,
                                  const std::string &hostName,
                                  const std::filesystem::path &dataFolder)
{
    WindowSettings settings;
    // Set before the file is looked at, so that both early returns below still give complete
    // settings.
    settings.site = hostName;
    settings.storeFile = dataFolder / calls::kStoreFileName;
    if (!file)
        return settings;
    QSettings ini(QString::fromStdString(file->string()), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        settings.problems.push_back(msg::settingsUnreadableText(file->string()));
        return settings;
    }
    const auto reject = [&](msg::Setting setting, const QString &value) {
        settings.problems.push_back(
            msg::settingRejectedText(file->string(), setting, value.toStdString()));
    };

    if (ini.contains(QStringLiteral("site"))) {
        const QString site = writtenValue(ini.value(QStringLiteral("site"))).trimmed();
        // A blank name is refused and the host's name stays.
        if (site.isEmpty())
            reject(msg::Setting::Site, site);
        else
            settings.site = site.toStdString();
    }
    if (ini.contains(QStringLiteral("store/file"))) {
        const QString named = writtenValue(ini.value(QStringLiteral("store/file"))).trimmed();
        // An empty name must be refused, because joining it to dataFolder would name the folder
        // itself. An absolute path replaces dataFolder altogether.
        if (named.isEmpty())
            reject(msg::Setting::StoreFile, named);
        else
            settings.storeFile = dataFolder / named.toStdString();
    }
    if (ini.contains(QStringLiteral("retention/days"))) {
        const QString text = writtenValue(ini.value(QStringLiteral("retention/days"))).trimmed();
        bool isNumber = false;
        const int days = text.toInt(&isNumber);
        // Whole days only: "30.5" fails toInt, and 0 is refused as below the minimum of 1.
        if (!isNumber || days < 1)
            reject(msg::Setting::RetentionDays, text);
        else
            settings.retention.days = days;
    }
    if (ini.contains(QStringLiteral("retention/gigabytes"))) {
        const QString text =
            writtenValue(ini.value(QStringLiteral("retention/gigabytes"))).trimmed();
        bool isNumber = false;
        const double gigabytes = text.toDouble(&isNumber);
        if (!isNumber || !std::isfinite(gigabytes) || gigabytes <= 0)
            reject(msg::Setting::RetentionGigabytes, text);
        else
            settings.retention.gigabytes = gigabytes;
    }
    // These three add to the same settings and problems, and a rejected value in one does not keep
    // the next from running.
    readRecording(ini, *file, settings);
    readRecordingLists(ini, *file, settings);
    readArchive(ini, *file, settings);
    return settings;
}
