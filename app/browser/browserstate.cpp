// SPDX-License-Identifier: Apache-2.0
#include "browserstate.h"

#include "callrecord/utctime.h"

#include <QSettings>
#include <QString>

namespace {

QSettings settingsFile(const std::filesystem::path &file)
{
    // A braced return builds the object in the caller's place, which QSettings needs because it
    // cannot be copied or moved.
    return {QString::fromStdString(file.string()), QSettings::IniFormat};
}

std::optional<calls::Time> readTime(const QSettings &ini, const QString &key)
{
    return calls::parseUtc(ini.value(key).toString().toStdString());
}

// An absent time removes its key, so that an earlier bound does not come back at the next reading.
void writeTime(QSettings &ini, const QString &key, const std::optional<calls::Time> &time)
{
    if (time)
        ini.setValue(key, QString::fromStdString(calls::formatUtc(*time)));
    else
        ini.remove(key);
}

QMap<QString, bool> readShown(QSettings &ini)
{
    QMap<QString, bool> shown;
    ini.beginGroup(QStringLiteral("shown"));
    for (const QString &key : ini.childKeys()) {
        // Compared as text because toBool() would take nearly any other text, such as "abc", as
        // true. A key with such a value is left out, and its column falls back to its default.
        const QString value = ini.value(key).toString();
        if (value == QLatin1String("true") || value == QLatin1String("false"))
            shown.insert(key, value == QLatin1String("true"));
    }
    // Without this the filter's keys, read after these, would be looked for under "shown/".
    ini.endGroup();
    return shown;
}

void writeShown(QSettings &ini, const QMap<QString, bool> &shown)
{
    // Clears the whole group first, so that a column no longer in the map leaves no old key
    // behind.
    ini.remove(QStringLiteral("shown"));
    ini.beginGroup(QStringLiteral("shown"));
    for (auto each = shown.begin(); each != shown.end(); ++each)
        ini.setValue(each.key(), each.value());
    ini.endGroup();
}

} // namespace

BrowserState readBrowserState(const std::filesystem::path &file)
{
    BrowserState state;
    QSettings ini = settingsFile(file);
    state.geometry = ini.value(QStringLiteral("browser/geometry")).toByteArray();
    state.columns = ini.value(QStringLiteral("browser/columns")).toByteArray();
    state.columnsShown = readShown(ini);
    calls::CallFilter &filter = state.filter;
    filter.from = readTime(ini, QStringLiteral("filter/from"));
    filter.to = readTime(ini, QStringLiteral("filter/to"));
    const QString number = ini.value(QStringLiteral("filter/number")).toString();
    // Holds for an empty text too, so a missing key gives an empty number. One character that is
    // not a digit drops the whole text.
    if (std::ranges::all_of(number, [](QChar c) { return c >= '0' && c <= '9'; }))
        filter.number = number.toStdString();
    bool isNumber = false;
    const int port = ini.value(QStringLiteral("filter/port")).toInt(&isNumber);
    // 0 is how writeBrowserState stores "no port", so it leaves the filter's port unset, as do
    // negative values and texts that are not numbers.
    if (isNumber && port > 0)
        filter.port = port;
    const QString direction = ini.value(QStringLiteral("filter/direction")).toString();
    // Compares with the names writeBrowserState writes; a text that matches neither leaves the
    // direction unset.
    for (const calls::Direction each : {calls::Direction::Incoming, calls::Direction::Outgoing}) {
        if (direction == QLatin1String(calls::directionName(each)))
            filter.direction = each;
    }
    filter.answeredOnly = ini.value(QStringLiteral("filter/answered")).toBool();
    return state;
}

// Writes the keys that readBrowserState reads: a key renamed in one must be renamed in the other,
// or its value is lost without an error.
void writeBrowserState(const std::filesystem::path &file, const BrowserState &state)
{
    QSettings ini = settingsFile(file);
    ini.setValue(QStringLiteral("browser/geometry"), state.geometry);
    ini.setValue(QStringLiteral("browser/columns"), state.columns);
    writeShown(ini, state.columnsShown);
    const calls::CallFilter &filter = state.filter;
    writeTime(ini, QStringLiteral("filter/from"), filter.from);
    writeTime(ini, QStringLiteral("filter/to"), filter.to);
    ini.setValue(QStringLiteral("filter/number"), QString::fromStdString(filter.number));
    ini.setValue(QStringLiteral("filter/port"), filter.port.value_or(0));
    ini.setValue(QStringLiteral("filter/direction"),
                 filter.direction ? QString::fromLatin1(calls::directionName(*filter.direction))
                                  : QString());
    ini.setValue(QStringLiteral("filter/answered"), filter.answeredOnly);
}
