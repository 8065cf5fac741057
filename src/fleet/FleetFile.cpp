/*
 * Turns the bytes of an ini-style fleet file into a TFleetFile, or into the first mistake with its
 * line. ParseFleetFile walks the lines and gives section headers to TParser::StartSection and
 * KEY=VALUE lines to TParser::Entry, stopping at the first call that fails. TParser::Finish then
 * checks what only the whole file can show. Across these calls the parser keeps the current
 * section, its header line, the names and keys already seen, and the fleet being filled in.
 * ReadFleetFile reads the file from disk and then runs the same parse.
 */
#include "fleet/FleetFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <set>

namespace Quorvel1 {

namespace {

const QString FleetSection = QStringLiteral("Fleet");
const QString NotifySection = QStringLiteral("Notify");
const QString SitePrefix = QStringLiteral("Site ");

enum class Section { None, Fleet, Notify, Site };

struct TParser {
    QString folder;
    TFleetFile fleet;
    // Lower-cased, so [fleet] and [FLEET] count as one section; for sites the whole "Site NAME" is
    // stored, so two sites whose names differ only in case clash.
    std::set<QString> seenSections; // lower case
    // Cleared at each section start, so a key may appear once in each section but not twice in
    // one.
    std::set<QString> seenKeys;     // lower case, of the current section
    Section section = Section::None;
    // The current header's line, used for mistakes found only when the section closes, such as a
    // site without File.
    int sectionLine = 0;
    std::optional<TFleetFileError> error;

    // Keeps only the first error, so a later failure cannot replace the line the user is shown;
    // returning false lets callers write return Fail(...).
    bool Fail(int line, const QString& text)
    {
        if (!error)
            error = TFleetFileError{line, text};
        return false;
    }

    // Resolves against the fleet file's folder and normalises the path: with the folder /etc/q,
    // "../a.site" becomes /etc/a.site, and an absolute name is only cleaned.
    QString Absolute(const QString& name) const { return QDir::cleanPath(QDir(folder).absoluteFilePath(name)); }

    bool Number(int line, const QString& key, const QString& value, int low, int high, int& out)
    {
        bool ok = false;
        const int n = value.toInt(&ok);
        // Both bounds are inclusive, and text that is not a whole number fails too: Jobs=0 with
        // the range 1 to 256 gives "Jobs must be a whole number from 1 to 256, not "0"".
        if (!ok || n < low || n > high)
            return Fail(line, QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\"")
                                  .arg(key).arg(low).arg(high).arg(value));
        out = n;
        return true;
    }

    bool Letters(int line, const QString& value, QString& out)
    {
        QString letters = value;
        // One leading '-' is dropped, so "-GF" and "GF" both store "GF"; an empty value passes and
        // stores no letters.
        if (letters.startsWith(QLatin1Char('-')))
            letters.remove(0, 1);
        for (const QChar c : letters) {
            // The test is case-sensitive: 'g' fails, and so does a second '-'.
            if (!FleetOptionLetters.contains(c))
                return Fail(line, QStringLiteral("Options may hold only the letters %1, not \"%2\"")
                                      .arg(FleetOptionLetters, QString(c)));
        }
        out = letters;
        return true;
    }

    bool StartSection(int line, const QString& name)
    {
        // A site section must have a File by the time the next header closes it; the error points
        // at that site's header, not at the new one.
        if (section == Section::Site && fleet.Sites.back().File.isEmpty())
            return Fail(sectionLine, QStringLiteral("site \"%1\" has no File").arg(fleet.Sites.back().Name));
        if (!seenSections.insert(name.toLower()).second)
            return Fail(line, QStringLiteral("section [%1] appears twice").arg(name));
        seenKeys.clear();
        sectionLine = line;
        if (name.compare(FleetSection, Qt::CaseInsensitive) == 0) {
            section = Section::Fleet;
        } else if (name.compare(NotifySection, Qt::CaseInsensitive) == 0) {
            section = Section::Notify;
        } else if (name.startsWith(SitePrefix, Qt::CaseInsensitive)
                   || name.compare(SitePrefix.trimmed(), Qt::CaseInsensitive) == 0) {
            const QString siteName = name.mid(SitePrefix.size()).trimmed();
            if (siteName.isEmpty())
                return Fail(line, QStringLiteral("a site section needs a name: [Site NAME]"));
            section = Section::Site;
            // Pushed with an empty File for Entry to fill in; while this section lasts,
            // Sites.back() is this site.
            fleet.Sites.push_back({siteName, QString(), QString(), line});
        } else {
            return Fail(line, QStringLiteral("unknown section [%1]; expected [Fleet], [Notify] or [Site NAME]")
                                  .arg(name));
        }
        return true;
    }

    bool Entry(int line, const QString& key, const QString& value)
    {
        // Keys before the first header have no section to belong to.
        if (section == Section::None)
            return Fail(line, QStringLiteral("\"%1\" stands before any section").arg(key));
        // Matched ignoring case, so Jobs and jobs in one section clash.
        if (!seenKeys.insert(key.toLower()).second)
            return Fail(line, QStringLiteral("%1 appears twice in its section").arg(key));
        const auto is = [&key](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        switch (section) {
        case Section::Fleet:
            if (is("Jobs"))
                return Number(line, key, value, 1, TFleetFile::MaxJobs, fleet.Jobs);
            if (is("Options"))
                return Letters(line, value, fleet.Options);
            if (is("History")) {
                fleet.History = value;
                return true;
            }
            // Hours range from 1 to 24*366 = 8784; SiteLimitS below ranges from 1 to 24*3600 =
            // 86400 seconds.
            if (is("StaleHours"))
                return Number(line, key, value, 1, 24 * 366, fleet.StaleHours);
            if (is("PeriodHours"))
                return Number(line, key, value, 1, 24 * 366, fleet.PeriodHours);
            if (is("SiteLimitS"))
                return Number(line, key, value, 1, 24 * 3600, fleet.SiteLimitS);
            break;
        case Section::Notify:
            if (is("Mail")) {
                // Addresses may be split by any run of commas, semicolons or white space: "a@x,
                // b@y;c@z" gives three recipients. Each needs only an '@' to pass.
                for (const QString& address : value.split(QRegularExpression(QStringLiteral("[,;\\s]+")),
                                                          Qt::SkipEmptyParts)) {
                    if (!address.contains(QLatin1Char('@')))
                        return Fail(line, QStringLiteral("\"%1\" is no mail address").arg(address));
                    fleet.Notify.Mail.append(address);
                }
                return true;
            }
            if (is("From")) {
                if (!value.contains(QLatin1Char('@')))
                    return Fail(line, QStringLiteral("\"%1\" is no mail address").arg(value));
                fleet.Notify.From = value;
                return true;
            }
            if (is("Smtp")) {
                // Any user info in the URL is accepted here; the sender splits it off as the
                // login.
                const QUrl url(value, QUrl::StrictMode);
                if (!url.isValid() || url.host().isEmpty()
                    || (url.scheme() != QLatin1String("smtp") && url.scheme() != QLatin1String("smtps")))
                    return Fail(line, QStringLiteral("Smtp must be smtp://HOST[:PORT] or smtps://HOST[:PORT], not \"%1\"")
                                          .arg(value));
                fleet.Notify.Smtp = value;
                return true;
            }
            if (is("SmtpPasswordFile")) {
                fleet.Notify.SmtpPasswordFile = Absolute(value);
                return true;
            }
            if (is("Webhook")) {
                const QUrl url(value, QUrl::StrictMode);
                if (!url.isValid() || url.host().isEmpty()
                    || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
                    return Fail(line, QStringLiteral("Webhook must be an http:// or https:// URL, not \"%1\"").arg(value));
                fleet.Notify.Webhook = value;
                return true;
            }
            break;
        case Section::Site:
            if (is("File")) {
                if (value.isEmpty())
                    return Fail(line, QStringLiteral("File is empty"));
                fleet.Sites.back().File = Absolute(value);
                return true;
            }
            if (is("Options"))
                return Letters(line, value, fleet.Sites.back().Options);
            break;
        case Section::None:
            break;
        }
        // Reached by every key the section does not know, including a known key in the wrong
        // section, such as File under [Fleet].
        return Fail(line, QStringLiteral("unknown key %1 in this section").arg(key));
    }

    // After the last line: what the file as a whole must hold.
    bool Finish(int lastLine)
    {
        // The same check StartSection makes, for the last section, which no later header closes.
        if (section == Section::Site && fleet.Sites.back().File.isEmpty())
            return Fail(sectionLine, QStringLiteral("site \"%1\" has no File").arg(fleet.Sites.back().Name));
        if (fleet.Sites.empty())
            return Fail(0, QStringLiteral("no [Site NAME] section: the fleet has no sites"));
        const TFleetNotify& n = fleet.Notify;
        // Mail and Smtp must come together; Webhook and From need no partner.
        if (!n.Mail.isEmpty() && n.Smtp.isEmpty())
            return Fail(0, QStringLiteral("Mail needs Smtp in [Notify]"));
        if (n.Mail.isEmpty() && !n.Smtp.isEmpty())
            return Fail(0, QStringLiteral("Smtp needs Mail in [Notify]"));
        std::set<QString> files;
        // Files are compared after Absolute, so "a.site" and "./a.site" clash; the error names the
        // later site at its header line.
        for (const TFleetSite& site : fleet.Sites) {
            if (!files.insert(site.File).second)
                return Fail(site.Line, QStringLiteral("site \"%1\" names a file another site names").arg(site.Name));
        }
        (void)lastLine;
        return true;
    }
};

} // namespace

// Exact, case-sensitive match on Name; the pointer points into Sites and holds while the vector is
// unchanged, and it is nullptr when no site matches.
const TFleetSite* TFleetFile::FindSite(const QString& name) const
{
    for (const TFleetSite& site : Sites) {
        if (site.Name == name)
            return &site;
    }
    return nullptr;
}

QString TFleetFileError::Message(const QString& path) const
{
    if (Line > 0)
        return QStringLiteral("%1:%2: %3").arg(path).arg(Line).arg(Text);
    return QStringLiteral("%1: %2").arg(path, Text);
}

TFleetFileResult ParseFleetFile(const QString& path, const QByteArray& text)
{
    TParser parser;
    parser.folder = QFileInfo(path).absolutePath();
    parser.fleet.Path = QFileInfo(path).absoluteFilePath();
    // Splitting on '\n' alone also serves CRLF text, since trimmed removes the '\r'. Blank and
    // comment lines are counted too, so errors point to the right line.
    const QList<QByteArray> lines = text.split('\n');
    int number = 0;
    for (const QByteArray& raw : lines) {
        ++number;
        QString line = QString::fromUtf8(raw).trimmed();
        if (number == 1 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        // Comments take a whole line; a ';' after a value stays part of the value.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                parser.Fail(number, QStringLiteral("a section header needs its closing ]"));
                break;
            }
            // "[ Fleet ]" gives "Fleet": the brackets are cut and the name is trimmed.
            if (!parser.StartSection(number, line.mid(1, line.size() - 2).trimmed()))
                break;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // -1 means no '=' and 0 means an empty key; both fail. The value starts after the first
        // '=', so it may hold more of them.
        if (equals <= 0) {
            parser.Fail(number, QStringLiteral("expected KEY=VALUE, a [Section] or a comment"));
            break;
        }
        if (!parser.Entry(number, line.left(equals).trimmed(), line.mid(equals + 1).trimmed()))
            break;
    }
    // Finish runs only after a clean pass, so the error reported is always the first in line
    // order.
    if (!parser.error)
        parser.Finish(number);
    TFleetFileResult result;
    if (parser.error)
        result.Error = *parser.error;
    else
        result.Fleet = std::move(parser.fleet);
    return result;
}

TFleetFileResult ReadFleetFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TFleetFileResult result;
        result.Error = {0, QStringLiteral("cannot read the fleet file: %1").arg(file.errorString())};
        return result;
    }
    return ParseFleetFile(path, file.readAll());
}

} // namespace Quorvel1
