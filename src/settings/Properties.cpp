/*
 * Binds each program setting to a key in the Comms or Paths section of the registry-backed store,
 * with its default, and mirrors the values in public fields. The constructor builds the bindings,
 * fills in the two defaults that depend on the home or program folder, and loads once. Load and
 * Save then copy every value between the store and the fields. Window layout skips the fields and
 * is stored at once as Base64 text.
 */
#include "settings/Properties.h"

#include <QDir>

namespace Quorvel1 {

namespace {

// Adds "/" unless one is already there, so "/opt/app" becomes "/opt/app/"; an empty folder stays
// empty, which leaves the log default a bare file name.
QString WithTrailingSeparator(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// ProgramDir is declared after the bindings, so it is set last and is ready when the constructor
// body uses it.
TProperties::TProperties(const QString& programDir, const QString& /*fileName*/)
    : store_(QString::fromLatin1(KeyPath)),
      comms_(QStringLiteral("Comms"), store_),
      paths_(QStringLiteral("Paths"), store_),
      sitesPath_(paths_, QStringLiteral("SitesPath"), QString()),
      localPort_(comms_, QStringLiteral("LocalPort"), QStringLiteral("COM1")),
      errorLog_(paths_, QStringLiteral("ErrorLog"), QString()),
      dialPrefix_(comms_, QStringLiteral("DialPrefix"), QString()),
      dialSuffix_(comms_, QStringLiteral("DialSuffix"), QString()),
      lastSite_(paths_, QStringLiteral("LastSite"), QString()),
      modemDevice_(comms_, QStringLiteral("ModemDevice"), 0),
      modemTimeout_(comms_, QStringLiteral("ModemTimeout"), 0),
      pelkLog_(comms_, QStringLiteral("PelkLog"), false),
      autoSave_(paths_, QStringLiteral("AutoSave"), true),
      reconnectAuto_(comms_, QStringLiteral("ReconnectAuto"), false),
      history_(paths_, QStringLiteral("History"), QString()),
      ProgramDir(WithTrailingSeparator(programDir))
{
    // These defaults depend on folders known only at run time, so they are set here, before Load
    // reads with them.
    sitesPath_.SetDefault(QDir::homePath() + QStringLiteral("/MestraData"));
    errorLog_.SetDefault(ProgramDir + QStringLiteral("QuorvelWLog.txt"));
    Load();
}

void TProperties::Load()
{
    ModemDevice = modemDevice_.Read();
    ModemTimeout = modemTimeout_.Read();
    LocalPort = localPort_.Read();
    DialPrefix = dialPrefix_.Read();
    DialSuffix = dialSuffix_.Read();
    SitesPath = sitesPath_.Read();
    LastSite = lastSite_.Read();
    ErrorLog = errorLog_.Read();
    PelkLog = pelkLog_.Read();
    AutoSave = autoSave_.Read();
    ReconnectAuto = reconnectAuto_.Read();
    History = history_.Read();
}

void TProperties::Save()
{
    modemDevice_.Write(ModemDevice);
    modemTimeout_.Write(ModemTimeout);
    localPort_.Write(LocalPort);
    dialPrefix_.Write(DialPrefix);
    dialSuffix_.Write(DialSuffix);
    sitesPath_.Write(SitesPath);
    lastSite_.Write(LastSite);
    errorLog_.Write(ErrorLog);
    pelkLog_.Write(PelkLog);
    autoSave_.Write(AutoSave);
    reconnectAuto_.Write(ReconnectAuto);
    history_.Write(History);
}

QByteArray TProperties::ReadWindowData(const QString& key) const
{
    // A missing key reads as empty text, which decodes to an empty array.
    const QString text = store_.ReadString(QString::fromLatin1(WindowSection), key, QString());
    return QByteArray::fromBase64(text.toLatin1());
}

void TProperties::WriteWindowData(const QString& key, const QByteArray& data)
{
    // Base64 keeps the binary layout as plain text that a string key can hold.
    store_.WriteString(QString::fromLatin1(WindowSection), key,
                       QString::fromLatin1(data.toBase64()));
}

} // namespace Quorvel1
