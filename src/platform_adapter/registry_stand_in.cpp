#include "platform_adapter/registry_stand_in.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryFile>
#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace korvane {

namespace {

const QString kRegRoot = QStringLiteral("HKCU");
const QString kRegRootDisplay = QStringLiteral("HKEY_CURRENT_USER");
const QString kRegNotFound = QStringLiteral("The system was unable to find the specified registry key or value.");
const QString kRegBadSyntax = QStringLiteral("Invalid syntax.");

struct RegValue {
    QString name; // empty: the key's default value
    QString type;
    QString text; // REG_SZ, REG_EXPAND_SZ
    quint32 number = 0; // REG_DWORD

    bool operator==(const RegValue&) const = default;
};

struct RegKey {
    QString path; // "HKCU\A\B" with the letter case of its first writer
    QList<RegValue> values;

    qsizetype indexOf(const QString& valueName) const
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (values.at(i).name.compare(valueName, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
};

// Keys by their case-folded path.
using RegHive = QMap<QString, RegKey>;

struct RegCommand {
    QString verb;
    QString key;
    std::optional<QString> valueName; // "/v NAME", or "" for "/ve"
    bool allValues = false; // "/va"
    std::optional<QString> type;
    std::optional<QString> data;
    bool force = false;
};

ProcessResult regFailure(const QString& message)
{
    return ProcessResult::exited(1, {}, (QStringLiteral("ERROR: ") + message + QLatin1Char('\n')).toUtf8());
}

ProcessResult regSuccess(const QString& output = QStringLiteral("The operation completed successfully.\n"))
{
    return ProcessResult::exited(0, output.toUtf8());
}

QString regFold(const QString& path)
{
    return path.toCaseFolded();
}

bool regIsType(const QString& type)
{
    return type == QLatin1String("REG_SZ") || type == QLatin1String("REG_EXPAND_SZ")
        || type == QLatin1String("REG_DWORD");
}

std::optional<quint32> regParseDword(const QString& data)
{
    const QString text = data.trimmed();
    bool ok = false;
    qulonglong value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toULongLong(&ok, 16);
    else
        value = text.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    return quint32(value);
}

// "HKCU\A\B" from "HKEY_CURRENT_USER\A\B\" or "hkcu\A\B"; an error text otherwise.
std::optional<QString> regNormalizeKey(const QString& key, QString* error)
{
    QStringList parts = key.split(QLatin1Char('\\'));
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    const QString root = parts.takeFirst().toUpper();
    if (root != kRegRoot && root != kRegRootDisplay) {
        static const QStringList otherHives = { QStringLiteral("HKLM"), QStringLiteral("HKEY_LOCAL_MACHINE"),
            QStringLiteral("HKCR"), QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKU"),
            QStringLiteral("HKEY_USERS"), QStringLiteral("HKCC"), QStringLiteral("HKEY_CURRENT_CONFIG") };
        *error = otherHives.contains(root) ? QStringLiteral("Access is denied.") : QStringLiteral("Invalid key name.");
        return std::nullopt;
    }
    for (const QString& part : std::as_const(parts)) {
        if (part.isEmpty()) {
            *error = QStringLiteral("Invalid key name.");
            return std::nullopt;
        }
    }
    parts.prepend(kRegRoot);
    return parts.join(QLatin1Char('\\'));
}

std::optional<RegCommand> regParse(const QStringList& arguments, QString* error)
{
    *error = kRegBadSyntax;
    if (arguments.size() < 2)
        return std::nullopt;
    RegCommand command;
    command.verb = arguments.at(0).toLower();
    command.key = arguments.at(1);
    const bool add = command.verb == QLatin1String("add");
    const bool remove = command.verb == QLatin1String("delete");
    const bool query = command.verb == QLatin1String("query");
    if (!add && !remove && !query)
        return std::nullopt;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString option = arguments.at(i).toLower();
        const bool hasNext = i + 1 < arguments.size();
        if (option == QLatin1String("/v") || option == QLatin1String("/ve")) {
            if (command.valueName || command.allValues)
                return std::nullopt;
            if (option == QLatin1String("/ve")) {
                command.valueName = QString();
                continue;
            }
            if (!hasNext)
                return std::nullopt;
            command.valueName = arguments.at(++i);
        } else if (option == QLatin1String("/va") && remove) {
            if (command.valueName || command.allValues)
                return std::nullopt;
            command.allValues = true;
        } else if (option == QLatin1String("/t") && add) {
            if (command.type || !hasNext)
                return std::nullopt;
            command.type = arguments.at(++i).toUpper();
        } else if (option == QLatin1String("/d") && add) {
            if (command.data || !hasNext)
                return std::nullopt;
            command.data = arguments.at(++i);
        } else if (option == QLatin1String("/f") && (add || remove)) {
            command.force = true;
        } else if (option != QLatin1String("/reg:32") && option != QLatin1String("/reg:64")) {
            return std::nullopt;
        }
    }
    // Data or a type without a value to hold them is a mistake of the caller.
    if (add && !command.valueName && (command.type || command.data))
        return std::nullopt;
    error->clear();
    return command;
}

std::optional<RegHive> regLoad(const QString& filePath, QString* error)
{
    QFile file(filePath);
    if (!file.exists())
        return RegHive {};
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The registry file cannot be read.");
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("The registry file is damaged.");
        return std::nullopt;
    }
    RegHive hive;
    const QJsonArray keys = document.object().value(QStringLiteral("keys")).toArray();
    for (const QJsonValue& keyValue : keys) {
        const QJsonObject keyObject = keyValue.toObject();
        RegKey key;
        key.path = keyObject.value(QStringLiteral("path")).toString();
        if (key.path.isEmpty())
            continue;
        const QJsonArray values = keyObject.value(QStringLiteral("values")).toArray();
        for (const QJsonValue& entry : values) {
            const QJsonObject object = entry.toObject();
            RegValue value;
            value.name = object.value(QStringLiteral("name")).toString();
            value.type = object.value(QStringLiteral("type")).toString();
            if (!regIsType(value.type))
                continue;
            if (value.type == QLatin1String("REG_DWORD"))
                value.number = quint32(object.value(QStringLiteral("data")).toInteger());
            else
                value.text = object.value(QStringLiteral("data")).toString();
            key.values.append(value);
        }
        hive.insert(regFold(key.path), key);
    }
    return hive;
}

bool regSave(const QString& filePath, const RegHive& hive)
{
    QJsonArray keys;
    for (const RegKey& key : hive) {
        QJsonArray values;
        for (const RegValue& value : key.values) {
            QJsonObject object { { QStringLiteral("name"), value.name }, { QStringLiteral("type"), value.type } };
            if (value.type == QLatin1String("REG_DWORD"))
                object.insert(QStringLiteral("data"), qint64(value.number));
            else
                object.insert(QStringLiteral("data"), value.text);
            values.append(object);
        }
        keys.append(QJsonObject { { QStringLiteral("path"), key.path }, { QStringLiteral("values"), values } });
    }
    const QJsonObject root { { QStringLiteral("version"), 1 }, { QStringLiteral("keys"), keys } };
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    // Replaced whole (a reader never sees half a file) but not flushed to the disk: the
    // commands run on the caller's thread, where a flush for each of the entries every
    // sign-in writes again would hold the window back, and what a crash of the machine
    // could lose is written again at the next sign-in.
    QTemporaryFile file(filePath + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return false;
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.setAutoRemove(false);
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(filePath).constData()) != 0) {
        QFile::remove(file.fileName());
        return false;
    }
    return true;
}

bool regKeyExists(const RegHive& hive, const QString& path)
{
    return path == kRegRoot || hive.contains(regFold(path));
}

QString regDisplayPath(const QString& path)
{
    return kRegRootDisplay + path.mid(kRegRoot.size());
}

QString regValueLine(const RegValue& value)
{
    const QString name = value.name.isEmpty() ? QStringLiteral("(Default)") : value.name;
    const QString data = value.type == QLatin1String("REG_DWORD")
        ? QStringLiteral("0x") + QString::number(value.number, 16)
        : value.text;
    return QStringLiteral("    ") + name + QStringLiteral("    ") + value.type + QStringLiteral("    ") + data
        + QLatin1Char('\n');
}

// Changes the hive as the command says; *changed tells whether anything is different.
ProcessResult regAdd(RegHive& hive, const QString& path, const RegCommand& command, bool* changed)
{
    RegValue value;
    if (command.valueName) {
        value.name = *command.valueName;
        value.type = command.type.value_or(QStringLiteral("REG_SZ"));
        if (!regIsType(value.type))
            return regFailure(QStringLiteral("Invalid type."));
        if (value.type == QLatin1String("REG_DWORD")) {
            const std::optional<quint32> number = regParseDword(command.data.value_or(QStringLiteral("0")));
            if (!number)
                return regFailure(QStringLiteral("Invalid data for REG_DWORD."));
            value.number = *number;
        } else {
            value.text = command.data.value_or(QString());
        }
    }

    // The key and every missing key above it.
    *changed = false;
    const QStringList parts = path.split(QLatin1Char('\\'));
    for (qsizetype depth = 2; depth <= parts.size(); ++depth) {
        const QString prefix = parts.first(depth).join(QLatin1Char('\\'));
        if (!hive.contains(regFold(prefix))) {
            hive.insert(regFold(prefix), RegKey { prefix, {} });
            *changed = true;
        }
    }
    if (command.valueName) {
        RegKey& key = hive[regFold(path)];
        const qsizetype index = key.indexOf(value.name);
        if (index >= 0 && !command.force)
            return regFailure(QStringLiteral("The value exists; /f is needed to overwrite it without a prompt."));
        if (index >= 0) {
            value.name = key.values.at(index).name; // the registry keeps a value's first spelling
            *changed = *changed || key.values.at(index) != value;
            key.values[index] = value;
        } else {
            key.values.append(value);
            *changed = true;
        }
    }
    return regSuccess();
}

ProcessResult regDelete(RegHive& hive, const QString& path, const RegCommand& command, bool* changed)
{
    if (!command.force)
        return regFailure(QStringLiteral("/f is needed to delete without a prompt."));
    if (!regKeyExists(hive, path))
        return regFailure(kRegNotFound);
    if (command.valueName || command.allValues) {
        if (path == kRegRoot)
            return regFailure(kRegNotFound);
        RegKey& key = hive[regFold(path)];
        if (command.allValues) {
            key.values.clear();
        } else {
            const qsizetype index = key.indexOf(*command.valueName);
            if (index < 0)
                return regFailure(kRegNotFound);
            key.values.removeAt(index);
        }
    } else {
        if (path == kRegRoot)
            return regFailure(QStringLiteral("Access is denied."));
        const QString folded = regFold(path);
        const QString below = folded + QLatin1Char('\\');
        for (auto it = hive.begin(); it != hive.end();) {
            if (it.key() == folded || it.key().startsWith(below))
                it = hive.erase(it);
            else
                ++it;
        }
    }
    *changed = true;
    return regSuccess();
}

ProcessResult regQuery(const RegHive& hive, const QString& path, const RegCommand& command)
{
    if (!regKeyExists(hive, path))
        return regFailure(kRegNotFound);
    const RegKey key = hive.value(regFold(path), RegKey { path, {} });
    QString output = QLatin1Char('\n') + regDisplayPath(key.path) + QLatin1Char('\n');
    if (command.valueName) {
        const qsizetype index = key.indexOf(*command.valueName);
        if (index < 0)
            return regFailure(kRegNotFound);
        return regSuccess(output + regValueLine(key.values.at(index)) + QLatin1Char('\n'));
    }
    for (const RegValue& value : key.values)
        output += regValueLine(value);
    output += QLatin1Char('\n');
    const QString below = regFold(path) + QLatin1Char('\\');
    for (auto it = hive.begin(); it != hive.end(); ++it) {
        if (it.key().startsWith(below) && !it.key().mid(below.size()).contains(QLatin1Char('\\')))
            output += regDisplayPath(it->path) + QLatin1Char('\n');
    }
    return regSuccess(output);
}


// What identifies the file as this object last read or wrote it: another process (the
// uninstall cleanup) may replace it meanwhile.
struct RegFileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    quint64 inode = 0;
    bool operator==(const RegFileStamp&) const = default;
};

RegFileStamp regStampOf(const QString& filePath)
{
    struct stat status {};
    if (::stat(QFile::encodeName(filePath).constData(), &status) != 0)
        return {};
    return RegFileStamp { true, qint64(status.st_size),
        qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000, quint64(status.st_ino) };
}

ProcessResult regApply(RegHive& hive, const QStringList& arguments, bool* changed)
{
    *changed = false;
    QString error;
    const std::optional<RegCommand> command = regParse(arguments, &error);
    if (!command)
        return regFailure(error);
    const std::optional<QString> path = regNormalizeKey(command->key, &error);
    if (!path)
        return regFailure(error);
    if (command->verb == QLatin1String("add"))
        return regAdd(hive, *path, *command, changed);
    if (command->verb == QLatin1String("delete"))
        return regDelete(hive, *path, *command, changed);
    return regQuery(hive, *path, *command);
}

} // namespace

struct RegistryStandIn::Held {
    RegHive hive;
    RegFileStamp stamp;
    bool loaded = false;
    bool dirty = false;
};

RegistryStandIn::RegistryStandIn(QString filePath)
    : m_filePath(std::move(filePath))
    , m_held(std::make_unique<Held>())
{
}

RegistryStandIn::~RegistryStandIn()
{
    flush();
}

RegistryStandIn::RegistryStandIn(RegistryStandIn&&) noexcept = default;

ProcessResult RegistryStandIn::run(const QStringList& arguments) const
{
    QString error;
    std::optional<RegHive> hive = regLoad(m_filePath, &error);
    if (!hive)
        return regFailure(error);
    bool changed = false;
    const ProcessResult result = regApply(*hive, arguments, &changed);
    if (changed && !regSave(m_filePath, *hive))
        return regFailure(QStringLiteral("The registry file cannot be written."));
    return result;
}

ProcessResult RegistryStandIn::runHeld(const QStringList& arguments)
{
    Held& held = *m_held;
    // Read again only when somebody else wrote the file since.
    if (!held.dirty && (!held.loaded || regStampOf(m_filePath) != held.stamp)) {
        QString error;
        std::optional<RegHive> hive = regLoad(m_filePath, &error);
        if (!hive)
            return regFailure(error);
        held.hive = std::move(*hive);
        held.stamp = regStampOf(m_filePath);
        held.loaded = true;
    }
    bool changed = false;
    const ProcessResult result = regApply(held.hive, arguments, &changed);
    held.dirty = held.dirty || changed;
    return result;
}

bool RegistryStandIn::hasHeldChanges() const
{
    return m_held && m_held->dirty;
}

bool RegistryStandIn::flush()
{
    if (!hasHeldChanges())
        return true;
    Held& held = *m_held;
    if (!regSave(m_filePath, held.hive))
        return false;
    held.stamp = regStampOf(m_filePath);
    held.dirty = false;
    return true;
}

} // namespace korvane
