#include "service/options.h"

#include "service/service_error.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace {

const QStringList kCommands = {
    QStringLiteral("serve"),
    QStringLiteral("migrate"),
    QStringLiteral("import-organizations"),
    QStringLiteral("import-locations"),
    QStringLiteral("list-organizations"),
    QStringLiteral("list-locations"),
};

// The commands that read one file.
bool takesFile(const QString& command) {
    return command.startsWith(QLatin1String("import-"));
}

qint64 positiveNumber(const QString& text, const QString& option, qint64 maximum) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 1 || value > maximum) {
        throw ServiceError(QStringLiteral("--%1 wants a number from 1 to %2, not \"%3\".")
                               .arg(option)
                               .arg(maximum)
                               .arg(text));
    }
    return value;
}

QString defaultDataDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base.isEmpty() ? QDir::homePath() : base)
        .filePath(QStringLiteral("nereva-service"));
}

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption port{QStringLiteral("port"), QStringLiteral("Port to listen on (8080)."),
                            QStringLiteral("N")};
    QCommandLineOption listen{QStringLiteral("listen"),
                              QStringLiteral("Address to listen on (127.0.0.1)."),
                              QStringLiteral("ADDRESS")};
    QCommandLineOption data{QStringLiteral("data"),
                            QStringLiteral("Data folder (the XDG data folder's nereva-service)."),
                            QStringLiteral("DIR")};
    QCommandLineOption database{
        QStringLiteral("database"),
        QStringLiteral("postgresql://user:password@host:port/name, or sqlite:FILE."),
        QStringLiteral("URL")};
    QCommandLineOption threads{QStringLiteral("threads"),
                               QStringLiteral("Worker threads answering requests (4)."),
                               QStringLiteral("N")};
    QCommandLineOption maxBody{QStringLiteral("max-body"),
                               QStringLiteral("Largest request body in bytes (67108864)."),
                               QStringLiteral("BYTES")};
    QCommandLineOption mailCommand{
        QStringLiteral("mail-command"),
        QStringLiteral("Command that sends a message read from its standard input, for example "
                       "\"/usr/sbin/sendmail -t -i\"; without it invitations go to DATA/outbox."),
        QStringLiteral("COMMAND")};
    QCommandLineOption mailFrom{QStringLiteral("mail-from"),
                                QStringLiteral("Sender of invitations."),
                                QStringLiteral("ADDRESS")};
    QCommandLineOption siteUrl{QStringLiteral("site-url"),
                               QStringLiteral("Public address of the service, for invitations."),
                               QStringLiteral("URL")};
    QCommandLineOption tlsCert{QStringLiteral("tls-cert"),
                               QStringLiteral("PEM certificate (chain): serve https."),
                               QStringLiteral("FILE")};
    QCommandLineOption tlsKey{QStringLiteral("tls-key"),
                              QStringLiteral("PEM private key of the certificate."),
                              QStringLiteral("FILE")};
    QCommandLineOption isoCodes{QStringLiteral("iso-codes"),
                                QStringLiteral("Folder of the ISO 3166 JSON files "
                                               "(/usr/share/iso-codes/json)."),
                                QStringLiteral("DIR")};

    Parser() {
        parser.setApplicationDescription(QStringLiteral("The NEREVA web service."));
        parser.addHelpOption();
        parser.addOptions({port, listen, data, database, threads, maxBody, mailCommand, mailFrom,
                           siteUrl, tlsCert, tlsKey, isoCodes});
        parser.addPositionalArgument(QStringLiteral("command"),
                                     kCommands.join(QStringLiteral(", ")),
                                     QStringLiteral("[command [file]]"));
    }
};

void readCommand(const QStringList& positional, ServiceOptions& options) {
    if (positional.isEmpty()) {
        return;
    }
    options.command = positional.first();
    options.arguments = positional.mid(1);
    if (!kCommands.contains(options.command)) {
        throw ServiceError(QStringLiteral("Unknown command \"%1\".").arg(options.command));
    }
    const int wanted = takesFile(options.command) ? 1 : 0;
    if (options.arguments.size() != wanted) {
        throw ServiceError(wanted ? QStringLiteral("%1 wants one file.").arg(options.command)
                                  : QStringLiteral("%1 takes no file.").arg(options.command));
    }
}

}  // namespace

QString ServiceOptions::outboxDir() const {
    return QDir(dataDir).filePath(QStringLiteral("outbox"));
}

QString ServiceOptions::publicUrl() const {
    if (!siteUrl.isEmpty()) {
        return siteUrl.endsWith(u'/') ? siteUrl : siteUrl + u'/';
    }
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + address.toString() + u']'
                             : address.toString();
    return QStringLiteral("%1://%2:%3/")
        .arg(tls() ? QStringLiteral("https") : QStringLiteral("http"), host, QString::number(port));
}

namespace Options {

ServiceOptions parse(const QStringList& arguments) {
    Parser p;
    if (!p.parser.parse(arguments)) {
        throw ServiceError(p.parser.errorText());
    }
    ServiceOptions options;
    options.help = p.parser.isSet(QStringLiteral("help"));
    if (p.parser.isSet(p.port)) {
        // 0 asks the system for a free port (the log says which).
        options.port =
            p.parser.value(p.port) == QLatin1String("0")
                ? 0
                : quint16(positiveNumber(p.parser.value(p.port), p.port.names()[0], 65535));
    }
    if (p.parser.isSet(p.listen) && !options.address.setAddress(p.parser.value(p.listen))) {
        throw ServiceError(QStringLiteral("--listen wants an IP address, not \"%1\".")
                               .arg(p.parser.value(p.listen)));
    }
    options.dataDir = p.parser.isSet(p.data) ? p.parser.value(p.data) : defaultDataDir();
    options.database = p.parser.value(p.database);
    if (p.parser.isSet(p.threads)) {
        options.threads = int(positiveNumber(p.parser.value(p.threads), p.threads.names()[0], 64));
    }
    if (p.parser.isSet(p.maxBody)) {
        options.maxBodyBytes =
            positiveNumber(p.parser.value(p.maxBody), p.maxBody.names()[0], qint64(1) << 40);
    }
    options.mailCommand = p.parser.value(p.mailCommand).trimmed();
    if (p.parser.isSet(p.mailFrom)) {
        options.mailFrom = p.parser.value(p.mailFrom);
    }
    options.siteUrl = p.parser.value(p.siteUrl);
    options.tlsCertificate = p.parser.value(p.tlsCert);
    options.tlsKey = p.parser.value(p.tlsKey);
    if (options.tlsCertificate.isEmpty() != options.tlsKey.isEmpty()) {
        throw ServiceError(QStringLiteral("--tls-cert and --tls-key go together."));
    }
    if (p.parser.isSet(p.isoCodes)) {
        options.isoCodesDir = p.parser.value(p.isoCodes);
    }
    readCommand(p.parser.positionalArguments(), options);
    return options;
}

QString usage() {
    Parser p;
    return p.parser.helpText();
}

}  // namespace Options
