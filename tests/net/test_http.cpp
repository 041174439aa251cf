#include "comm_fixture.h"
#include "http_test_server.h"
#include "net/http_errors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTcpServer>

Q_DECLARE_METATYPE(HttpTestServer::Responder)

namespace {

const QByteArray kAccept = "Accept: text/html, */*";
const QByteArray kAgent = "User-Agent: Mozilla/3.0 (compatible; NEREVA Desktop 0.7.15b)";
const QByteArray kDiverSecret = "Authorization: Basic ZGl2ZXI6c2VjcmV0";
const QByteArray kNoCredentials = "Authorization: Basic Og==";
const QByteArray kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK";

// Header lines each ended by CR LF, then the empty line, then the body.
QByteArray message(const QList<QByteArray>& lines, const QByteArray& body = {}) {
    QByteArray out;
    for (const QByteArray& line : lines) {
        out += line + "\r\n";
    }
    return out + "\r\n" + body;
}

QByteArray hostOf(const HttpTestServer& server) {
    return "Host: " + server.authority().toLatin1();
}

QByteArray formPost(const QByteArray& target, const QByteArray& host, const QByteArray& body) {
    return message(
        {"POST " + target + " HTTP/1.0", "Connection: keep-alive",
         "Content-Type: application/x-www-form-urlencoded",
         "Content-Length: " + QByteArray::number(body.size()), host, kAccept, kAgent, kDiverSecret},
        body);
}

// The header line of `name` in a recorded request, without its line end.
QByteArray headerLine(const QByteArray& request, const QByteArray& name) {
    for (const QByteArray& line : request.left(request.indexOf("\r\n\r\n")).split('\n')) {
        if (line.startsWith(name + ": ")) {
            return line.trimmed();
        }
    }
    return {};
}

// Sends the answer in pieces, one every `gapMs`, then closes.
HttpTestServer::Responder trickle(const QList<QByteArray>& pieces, int gapMs) {
    return [pieces, gapMs](QTcpSocket* socket, const QByteArray& received) {
        if (!HttpTestServer::isWholeRequest(received)) {
            return;
        }
        for (int i = 0; i <= pieces.size(); ++i) {
            QTimer::singleShot(gapMs * (i + 1), socket, [socket, pieces, i] {
                i < pieces.size() ? void(socket->write(pieces[i])) : socket->disconnectFromHost();
            });
        }
    };
}

// Once the request is in: writes `head`, then `piece` every `gapMs` until `total` bytes went out,
// then closes. The server side of an endless or crawling answer.
HttpTestServer::Responder endless(const QByteArray& head, const QByteArray& piece, int gapMs,
                                  qint64 total) {
    return [=](QTcpSocket* socket, const QByteArray& received) {
        if (!HttpTestServer::isWholeRequest(received) || socket->property("writing").toBool()) {
            return;
        }
        socket->setProperty("writing", true);
        socket->write(head);
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qint64>(head.size());
        QObject::connect(timer, &QTimer::timeout, socket, [=] {
            if (*sent >= total) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            *sent += socket->write(piece);
        });
        timer->start(gapMs);
    };
}

void writeConnectionSetting(CommFixture& f, const char* key, const QString& value) {
    f.settings->IniFile->writeString(QStringLiteral("InternetConnection"), QString::fromLatin1(key),
                                     value);
}

// Runs the GET and returns the HTTP failure it ends with.
HttpError failedGet(TdmComm& comm, const QString& url) {
    try {
        comm.HttpGet(url);
    } catch (const HttpError& error) {
        return error;
    }
    return HttpError(0, QStringLiteral("no failure"), {});
}

}  // namespace

class TestHttp : public QObject {
    Q_OBJECT
private slots:
    void getEscapesBlanksAndNothingElse();
    void formPostEncodesValues_data();
    void formPostEncodesValues();
    void multipartPostCarriesTheValueUnchanged();
    void authorizationIsAlwaysSent_data();
    void authorizationIsAlwaysSent();
    void credentialsAreReadAtEveryCall();
    void proxyGetsAbsoluteAddresses_data();
    void proxyGetsAbsoluteAddresses();
    void proxyPortIsReadOnlyWithAProxyHost_data();
    void proxyPortIsReadOnlyWithAProxyHost();
    void statusOtherThan2xxFails_data();
    void statusOtherThan2xxFails();
    void answerBodiesAsFramed_data();
    void answerBodiesAsFramed();
    void brokenExchangesAreSocketErrors_data();
    void brokenExchangesAreSocketErrors();
    void refusedConnectionIsASocketError();
    void silenceEndsInATimeOut();
    void slowButSteadyAnswerIsNotCutOff();
    void limitsComeFromDesktopIni_data();
    void limitsComeFromDesktopIni();
    void hostileAnswersFailAtTheirBounds_data();
    void hostileAnswersFailAtTheirBounds();
    void crawlingAnswersEndAtTheDeadline_data();
    void crawlingAnswersEndAtTheDeadline();
    void diveUploadWaitsLongerThanOtherRequests();
    void cancelGivesUpTheRequestInFlight();
    void largeBodiesGoAndComeWhole();
    void cancelWhileTheBodyIsStillBeingSent();
    void textOutsideLatin1IsNotSent();
    void secondRequestWhileOneWaitsIsRefused();
    void eventsAreProcessedWhileWaiting();
    void httpsToAPlainServerFailsTheHandshake_data();
    void httpsToAPlainServerFailsTheHandshake();
    void httpsThroughAProxyOpensATunnel();
};

void TestHttp::getEscapesBlanksAndNothingElse() {
    CommFixture f;
    f.setMember(QStringLiteral("diver"), QStringLiteral("secret"));
    HttpTestServer server;
    const QByteArray body = f.comm.HttpGet(
        server.url(QStringLiteral("/serv0.9/info/locations.xml.php?param_idioma=en&param_name=Blue "
                                  "Hole&param_country=Costa Rica")));
    QCOMPARE(body, QByteArray("OK"));
    QCOMPARE(server.lastRequest(),
             message({"GET /serv0.9/info/locations.xml.php?param_idioma=en&param_name=Blue%20Hole"
                      "&param_country=Costa%20Rica HTTP/1.1",
                      "Content-Type: text/html", hostOf(server), kAccept, kAgent, kDiverSecret}));
}

void TestHttp::formPostEncodesValues_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("one line stands alone")
        << QStringList{"del=12##34##"} << QByteArray("del=12%23%2334%23%23");
    QTest::newRow("two lines each followed by &")
        << QStringList{"param_user=diver", "param_pass=a b&c=d"}
        << QByteArray("param_user=diver&param_pass=a+b%26c%3Dd&");
    QTest::newRow("empty value, Latin-1 letters as bytes")
        << QStringList{"param_email=", QStringLiteral("param_name=José Núñez")}
        << QByteArray("param_email=&param_name=Jos%E9+N%FA%F1ez&");
    QTest::newRow("leading blanks trimmed")
        << QStringList{"  del=1##"} << QByteArray("del=1%23%23");
    QTest::newRow("no lines") << QStringList{} << QByteArray();
}

void TestHttp::formPostEncodesValues() {
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, body);
    CommFixture f;
    f.setMember(QStringLiteral("diver"), QStringLiteral("secret"));
    HttpTestServer server;
    QCOMPARE(f.comm.HttpStrPost(server.url(QStringLiteral("/serv0.9/syncro/delete.php")), fields),
             QByteArray("OK"));
    QCOMPARE(server.lastRequest(), formPost("/serv0.9/syncro/delete.php", hostOf(server), body));
}

void TestHttp::multipartPostCarriesTheValueUnchanged() {
    CommFixture f;
    f.setMember(QStringLiteral("diver"), QStringLiteral("secret"));
    HttpTestServer server;
    const QDateTime before = QDateTime::currentDateTime();
    f.comm.HttpMultiPartPost(server.url(QStringLiteral("/serv0.9/syncro/dives.php")),
                             QStringLiteral("1##2##%20&é\r\n"));
    const QDateTime after = QDateTime::currentDateTime();

    const QByteArray request = server.lastRequest();
    const QByteArray type = headerLine(request, "Content-Type");
    QVERIFY(type.startsWith("Content-Type: multipart/form-data; boundary="));
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    QVERIFY2(QRegularExpression("^-{8}\\d{15}$").match(QString::fromLatin1(boundary)).hasMatch(),
             boundary.constData());
    const QDateTime stamp =
        QDateTime::fromString(QString::fromLatin1(boundary.mid(8)), "MMddyyhhmmsszzz")
            .addYears(100);
    QVERIFY(stamp >= before.addMSecs(-1) && stamp <= after);

    const QByteArray body = "--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"formfield1\"\r\n\r\n"
                            "1##2##%20&\xE9\r\n\r\n\r\n--" +
                            boundary + "--\r\n";
    QCOMPARE(request, message({"POST /serv0.9/syncro/dives.php HTTP/1.0", "Connection: keep-alive",
                               type, "Content-Length: " + QByteArray::number(body.size()),
                               hostOf(server), kAccept, kAgent, kDiverSecret},
                              body));
}

void TestHttp::authorizationIsAlwaysSent_data() {
    QTest::addColumn<bool>("tablesModule");
    QTest::addColumn<bool>("memberRecord");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("no tables module") << false << false << QString() << kNoCredentials;
    QTest::newRow("no member record") << true << false << QString() << kNoCredentials;
    QTest::newRow("member without credentials") << true << true << QString() << kNoCredentials;
    QTest::newRow("member") << true << true << QStringLiteral("secret") << kDiverSecret;
    QTest::newRow("Latin-1 password as its bytes")
        << true << true << QStringLiteral("contraseña")
        << QByteArray("Authorization: Basic ZGl2ZXI6Y29udHJhc2XxYQ==");
}

void TestHttp::authorizationIsAlwaysSent() {
    QFETCH(bool, tablesModule);
    QFETCH(bool, memberRecord);
    QFETCH(QString, password);
    QFETCH(QByteArray, header);
    CommFixture f;
    if (memberRecord) {
        f.setMember(password.isEmpty() ? QString() : QStringLiteral("diver"), password);
    }
    if (!tablesModule) {
        dm_rdp = nullptr;
    }
    HttpTestServer server;
    f.comm.HttpGet(server.url(QStringLiteral("/")));
    QCOMPARE(headerLine(server.lastRequest(), "Authorization"), header);
}

void TestHttp::credentialsAreReadAtEveryCall() {
    CommFixture f;
    f.setMember(QStringLiteral("diver"), QStringLiteral("secret"));
    HttpTestServer server;
    f.comm.HttpGet(server.url(QStringLiteral("/")));
    Table* member = f.tables->cds_info;
    member->edit();
    member->setAsString(QStringLiteral("inet_pass"), QStringLiteral("changed"));
    // Not even posted yet: the call reads what the record holds now.
    f.comm.HttpGet(server.url(QStringLiteral("/")));
    QCOMPARE(headerLine(server.requests[0], "Authorization"), kDiverSecret);
    QCOMPARE(headerLine(server.requests[1], "Authorization"),
             QByteArray("Authorization: Basic ZGl2ZXI6Y2hhbmdlZA=="));
}

void TestHttp::proxyGetsAbsoluteAddresses_data() {
    QTest::addColumn<bool>("post");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("GET, default port")
        << false << QStringLiteral("http://service.example/serv0.9/info/contactlist.xml.php?")
        << message({"GET http://service.example/serv0.9/info/contactlist.xml.php? HTTP/1.1",
                    "Content-Type: text/html", "Host: service.example", kAccept, kAgent,
                    kDiverSecret});
    QTest::newRow("POST, own port")
        << true << QStringLiteral("http://service.example:8080/serv0.9/syncro/delete.php")
        << message({"POST http://service.example:8080/serv0.9/syncro/delete.php HTTP/1.0",
                    "Content-Type: application/x-www-form-urlencoded", "Content-Length: 11",
                    "Proxy-Connection: keep-alive", "Host: service.example:8080", kAccept, kAgent,
                    kDiverSecret},
                   "del=7%23%23");
}

void TestHttp::proxyGetsAbsoluteAddresses() {
    QFETCH(bool, post);
    QFETCH(QString, url);
    QFETCH(QByteArray, request);
    CommFixture f;
    f.setMember(QStringLiteral("diver"), QStringLiteral("secret"));
    HttpTestServer proxy;
    f.settings->ProxyHost = QStringLiteral("127.0.0.1");
    f.settings->ProxyPort = QString::number(proxy.serverPort());
    post ? f.comm.HttpStrPost(url, {QStringLiteral("del=7##")}) : f.comm.HttpGet(url);
    QCOMPARE(proxy.lastRequest(), request);
}

void TestHttp::proxyPortIsReadOnlyWithAProxyHost_data() {
    QTest::addColumn<bool>("hostSet");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("fails");
    QTest::newRow("not a number, with a host") << true << QStringLiteral("80a") << true;
    QTest::newRow("empty, with a host") << true << QString() << true;
    QTest::newRow("out of range, with a host") << true << QStringLiteral("70000") << true;
    QTest::newRow("not a number, no host") << false << QStringLiteral("80a") << false;
}

void TestHttp::proxyPortIsReadOnlyWithAProxyHost() {
    QFETCH(bool, hostSet);
    QFETCH(QString, port);
    QFETCH(bool, fails);
    CommFixture f;
    HttpTestServer server;
    f.settings->ProxyHost = hostSet ? QStringLiteral("127.0.0.1") : QString();
    f.settings->ProxyPort = port;
    const QString url = server.url(QStringLiteral("/"));
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(ConversionError, f.comm.HttpGet(url));
        QVERIFY_THROWS_EXCEPTION(ConversionError, f.comm.HttpStrPost(url, {"a=b"}));
        QVERIFY_THROWS_EXCEPTION(ConversionError, f.comm.HttpMultiPartPost(url, "x"));
        QTest::qWait(50);
        QVERIFY(server.requests.isEmpty());
    } else {
        QCOMPARE(f.comm.HttpGet(url), QByteArray("OK"));
    }
}

void TestHttp::statusOtherThan2xxFails_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("401, no second try")
        << QByteArray(
               "HTTP/1.1 401 Authorization Required\r\nWWW-Authenticate: Basic "
               "realm=\"nereva\"\r\nContent-Length: 6\r\n\r\nDenied")
        << 401 << "HTTP/1.1 401 Authorization Required" << QByteArray("Denied");
    QTest::newRow("407, no proxy credentials")
        << QByteArray(
               "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
               "realm=\"p\"\r\nContent-Length: 0\r\n\r\n")
        << 407 << "HTTP/1.1 407 Proxy Authentication Required" << QByteArray();
    QTest::newRow("302, not followed")
        << QByteArray(
               "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\n"
               "Content-Length: 5\r\n\r\nMoved")
        << 302 << "HTTP/1.1 302 Found" << QByteArray("Moved");
    QTest::newRow("304") << QByteArray("HTTP/1.1 304 Not Modified\r\n\r\n") << 304
                         << "HTTP/1.1 304 Not Modified" << QByteArray();
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nMissing")
                         << 404 << "HTTP/1.1 404 Not Found" << QByteArray("Missing");
    QTest::newRow("500, body to the end")
        << QByteArray("HTTP/1.0 500 Internal Server Error\r\n\r\nBroken\r\n") << 500
        << "HTTP/1.0 500 Internal Server Error" << QByteArray("Broken\r\n");
}

void TestHttp::statusOtherThan2xxFails() {
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QString, statusLine);
    QFETCH(QByteArray, body);
    CommFixture f;
    HttpTestServer server;
    server.responder = HttpTestServer::answer(reply);
    const HttpError error = failedGet(f.comm, server.url(QStringLiteral("/")));
    QCOMPARE(error.statusCode(), code);
    QCOMPARE(error.statusLine(), statusLine);
    QCOMPARE(error.message(), statusLine);
    QCOMPARE(error.body(), body);
    QTest::qWait(50);
    QCOMPARE(server.requests.size(), 1);
}

void TestHttp::answerBodiesAsFramed_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("keepOpen");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("Content-Length, connection left open")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nHello") << true
        << QByteArray("Hello");
    QTest::newRow("chunked with extension and trailer")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nHello\r\n"
               "7\r\n, world\r\n0\r\nX-Checked: yes\r\n\r\n")
        << true << QByteArray("Hello, world");
    QTest::newRow("to the end of the connection")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nline 1\r\nline 2\r\n")
        << false << QByteArray("line 1\r\nline 2\r\n");
    QTest::newRow("interim 100 skipped")
        << QByteArray(
               "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc")
        << true << QByteArray("abc");
    QTest::newRow("bytes as received")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n") +
               QByteArray("\xE9\0\xFF\n", 4)
        << true << QByteArray("\xE9\0\xFF\n", 4);
    QTest::newRow("204 without a body")
        << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << true << QByteArray();
}

void TestHttp::answerBodiesAsFramed() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, keepOpen);
    QFETCH(QByteArray, body);
    CommFixture f;
    // An answer read only at the end of the connection would run into this.
    f.comm.setIdleTimeout(3000);
    HttpTestServer server;
    server.responder = HttpTestServer::answer(reply, keepOpen);
    QCOMPARE(f.comm.HttpGet(server.url(QStringLiteral("/"))), body);
}

void TestHttp::brokenExchangesAreSocketErrors_data() {
    QTest::addColumn<HttpTestServer::Responder>("responder");
    QTest::newRow("dropped before answering") << HttpTestServer::drop();
    QTest::newRow("closed in the middle of the body")
        << HttpTestServer::answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    QTest::newRow("closed in the middle of a chunk")
        << HttpTestServer::answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc");
    QTest::newRow("closed inside the headers")
        << HttpTestServer::answer("HTTP/1.1 200 OK\r\nContent-Len");
    QTest::newRow("not HTTP") << HttpTestServer::answer("SSH-2.0-OpenSSH_9.2\r\n\r\n");
}

void TestHttp::brokenExchangesAreSocketErrors() {
    QFETCH(HttpTestServer::Responder, responder);
    CommFixture f;
    HttpTestServer server;
    server.responder = responder;
    try {
        f.comm.HttpStrPost(server.url(QStringLiteral("/")), {"del=1##"});
        QFAIL("the request succeeded");
    } catch (const TimeoutError& error) {
        QFAIL(qPrintable(error.message()));
    } catch (const SocketError& error) {
        QVERIFY(!error.message().isEmpty());
    }
}

void TestHttp::refusedConnectionIsASocketError() {
    CommFixture f;
    QString url;
    {
        HttpTestServer closed;
        url = closed.url(QStringLiteral("/"));
    }
    QVERIFY_THROWS_EXCEPTION(SocketError, f.comm.HttpGet(url));
}

void TestHttp::silenceEndsInATimeOut() {
    CommFixture f;
    f.comm.setIdleTimeout(200);
    HttpTestServer server;
    server.responder = HttpTestServer::silent();
    QVERIFY_THROWS_EXCEPTION(TimeoutError, f.comm.HttpGet(server.url(QStringLiteral("/"))));
    QVERIFY(!f.comm.requestRunning());
}

void TestHttp::slowButSteadyAnswerIsNotCutOff() {
    CommFixture f;
    f.comm.setIdleTimeout(500);
    HttpTestServer server;
    // 1050 ms in all, never more than 150 ms without a byte.
    server.responder =
        trickle({"HTTP/1.0 200 OK\r\n\r\n", "one ", "two ", "three ", "four ", "five"}, 150);
    QCOMPARE(f.comm.HttpGet(server.url(QStringLiteral("/"))),
             QByteArray("one two three four five"));
}

void TestHttp::limitsComeFromDesktopIni_data() {
    QTest::addColumn<QString>("timeout");  // null: not in the file
    QTest::addColumn<QString>("maxAnswer");
    QTest::addColumn<int>("uploadIdle");  // seconds
    QTest::addColumn<int>("answerMegabytes");
    QTest::newRow("not set") << QString() << QString() << 600 << 256;
    QTest::newRow("set") << "120"
                         << "64" << 120 << 64;
    QTest::newRow("not numbers") << "ten"
                                 << "lots" << 600 << 256;
    QTest::newRow("zero and negative") << "0"
                                       << "-1" << 600 << 256;
    QTest::newRow("beyond the bounds") << "99999999"
                                       << "99999999" << 86400 << 65536;
}

// The dive upload waits in minutes; every request takes answers up to the size limit.
void TestHttp::limitsComeFromDesktopIni() {
    QFETCH(QString, timeout);
    QFETCH(QString, maxAnswer);
    QFETCH(int, uploadIdle);
    QFETCH(int, answerMegabytes);
    CommFixture f;
    if (!timeout.isNull()) {
        writeConnectionSetting(f, "Timeout", timeout);
        writeConnectionSetting(f, "MaxAnswerSize", maxAnswer);
    }
    f.comm.setIdleTimeout(60 * 1000);
    const HttpLimits ordinary = f.comm.limits(TdmComm::RequestKind::Ordinary);
    QCOMPARE(ordinary.idleMs, 60 * 1000);
    QCOMPARE(ordinary.deadlineMs, 5 * 60 * 1000);
    QCOMPARE(ordinary.maxBodyBytes, qint64(answerMegabytes) * 1024 * 1024);
    const HttpLimits upload = f.comm.limits(TdmComm::RequestKind::DiveUpload);
    QCOMPARE(upload.idleMs, uploadIdle * 1000);
    QCOMPARE(upload.deadlineMs, uploadIdle * 1000 * 3);
    QCOMPARE(upload.maxBodyBytes, ordinary.maxBodyBytes);
}

void TestHttp::hostileAnswersFailAtTheirBounds_data() {
    QTest::addColumn<HttpTestServer::Responder>("responder");
    const qint64 eight = 8 * 1024 * 1024;
    const QByteArray block(64 * 1024, 'x');
    QTest::newRow("endless body to the end of the connection")
        << endless("HTTP/1.0 200 OK\r\n\r\n", block, 1, eight);
    QTest::newRow("endless chunked body")
        << endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                   "10000\r\n" + block + "\r\n", 1, eight);
    QTest::newRow("Content-Length 10^18") << endless(
        "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000000\r\n\r\n", block, 1, eight);
    QTest::newRow("endless header lines")
        << endless("HTTP/1.1 200 OK\r\n", "X-Filler: " + QByteArray(1000, 'h') + "\r\n", 1, eight);
    QTest::newRow("endless short header lines")
        << endless("HTTP/1.1 200 OK\r\n", QByteArray("X: 1\r\n").repeated(50), 1, eight);
    QTest::newRow("endless blank lines") << endless({}, QByteArray("\r\n").repeated(512), 1, eight);
    QTest::newRow("endless interim answers")
        << endless({}, QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(40), 1, eight);
}

// With a limit of 1 MB, each fails the request with its own message instead of filling memory.
void TestHttp::hostileAnswersFailAtTheirBounds() {
    QFETCH(HttpTestServer::Responder, responder);
    CommFixture f;
    writeConnectionSetting(f, "MaxAnswerSize", "1");
    HttpTestServer server;
    server.responder = responder;
    try {
        f.comm.HttpGet(server.url(QStringLiteral("/serv0.9/info/locations.xml.php")));
        QFAIL("the answer was taken");
    } catch (const AnswerTooLargeError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("The server's answer is too large")),
                 qPrintable(error.message()));
    }
    QVERIFY(!f.comm.requestRunning());
    server.responder = HttpTestServer::answer(kOk);
    QCOMPARE(f.comm.HttpGet(server.url(QStringLiteral("/"))), QByteArray("OK"));
}

void TestHttp::crawlingAnswersEndAtTheDeadline_data() {
    QTest::addColumn<HttpTestServer::Responder>("responder");
    const qint64 forAWhile = 200;  // 20 s at a byte per 100 ms
    QTest::newRow("a byte at a time") << endless("HTTP/1.0 200 OK\r\n\r\n", "x", 100, forAWhile);
    QTest::newRow("blank lines") << endless({}, "\n", 100, forAWhile);
    QTest::newRow("interim answers")
        << endless({}, "HTTP/1.1 100 Continue\r\n\r\n", 100, forAWhile * 25);
}

// A byte now and then keeps the idle limit from ever running out; the deadline does not move.
void TestHttp::crawlingAnswersEndAtTheDeadline() {
    QFETCH(HttpTestServer::Responder, responder);
    CommFixture f;
    f.comm.setIdleTimeout(1000);
    f.comm.setDeadline(1500);
    HttpTestServer server;
    server.responder = responder;
    try {
        f.comm.HttpGet(server.url(QStringLiteral("/")));
        QFAIL("the answer was taken");
    } catch (const TimeoutError& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("The server did not complete its answer within 1.5 seconds."));
    }
}

// The service answers the dive upload only when it has gone through the whole log.
void TestHttp::diveUploadWaitsLongerThanOtherRequests() {
    CommFixture f;
    writeConnectionSetting(f, "Timeout", "2");
    f.comm.setIdleTimeout(300);
    HttpTestServer server;
    server.responder = HttpTestServer::answer(kOk, false, 900);
    const QString url = server.url(QStringLiteral("/serv0.9/syncro/dives.php"));
    QVERIFY_THROWS_EXCEPTION(TimeoutError, f.comm.HttpMultiPartPost(url, "1##2##\r\n"));
    QCOMPARE(f.comm.HttpMultiPartPost(url, "1##2##\r\n", TdmComm::RequestKind::DiveUpload),
             QByteArray("OK"));
    QCOMPARE(server.requests.size(), 2);
}

void TestHttp::cancelGivesUpTheRequestInFlight() {
    CommFixture f;
    HttpTestServer server;
    server.responder = HttpTestServer::answer(kOk, false, 5000);
    QTimer::singleShot(100, [&] { f.comm.cancelRequest(); });
    QVERIFY_THROWS_EXCEPTION(RequestCanceledError,
                             f.comm.HttpGet(server.url(QStringLiteral("/first"))));
    QVERIFY(!f.comm.requestRunning());
    QCOMPARE(server.requests.size(), 1);
    f.comm.cancelRequest();  // nothing waits: nothing happens
    server.responder = HttpTestServer::answer(kOk);
    QCOMPARE(f.comm.HttpGet(server.url(QStringLiteral("/second"))), QByteArray("OK"));
}

// Bodies far larger than the pieces the connection takes at a time: every byte arrives once,
// in order, both ways.
void TestHttp::largeBodiesGoAndComeWhole() {
    CommFixture f;
    HttpTestServer server;
    QByteArray answer(1500 * 1000 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < answer.size(); ++i) {
        answer[i] = char('a' + i % 26);
    }
    server.responder = HttpTestServer::answer(
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" +
        answer);
    MultipartBody body(QDateTime::currentDateTime());
    for (int i = 0; i < 3 * 1000 * 1000 + 11; ++i) {
        body.buffer() += char(i % 251);  // every byte value, CR and LF among them
    }
    const QByteArray value = body.buffer().mid(body.buffer().indexOf("\r\n\r\n") + 4);
    const QByteArray boundary = body.boundary();
    QCOMPARE(f.comm.HttpMultiPartPost(server.url(QStringLiteral("/dives.php")), std::move(body)),
             answer);
    const QByteArray request = server.lastRequest();
    const QByteArray sent = request.mid(request.indexOf("\r\n\r\n") + 4);
    const QByteArray expected = "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"formfield1\"\r\n\r\n" +
                                value + "\r\n\r\n--" + boundary + "--\r\n";
    QCOMPARE(sent.size(), expected.size());
    QVERIFY(sent == expected);
    QCOMPARE(headerLine(request, "Content-Length"),
             "Content-Length: " + QByteArray::number(expected.size()));
}

// A service that takes the connection but reads nothing: the body cannot all go, and Cancel
// still gives the request up.
void TestHttp::cancelWhileTheBodyIsStillBeingSent() {
    CommFixture f;
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        socket->setReadBufferSize(1);
        held << socket;
    });
    MultipartBody body(QDateTime::currentDateTime());
    body.buffer().append(64 * 1024 * 1024, 'x');
    QTimer canceler;
    QObject::connect(&canceler, &QTimer::timeout, [&] {
        if (!held.isEmpty()) {
            canceler.stop();
            QTimer::singleShot(200, [&] { f.comm.cancelRequest(); });
        }
    });
    canceler.start(10);
    QVERIFY_THROWS_EXCEPTION(
        RequestCanceledError,
        f.comm.HttpMultiPartPost(
            QStringLiteral("http://127.0.0.1:%1/dives.php").arg(server.serverPort()),
            std::move(body)));
    QVERIFY(!f.comm.requestRunning());
    QCOMPARE(held.size(), 1);
}

void TestHttp::textOutsideLatin1IsNotSent() {
    CommFixture f;
    HttpTestServer server;
    const QString url = server.url(QStringLiteral("/"));
    QVERIFY_THROWS_EXCEPTION(EncodingError,
                             f.comm.HttpMultiPartPost(url, QStringLiteral("Łódź 20 €")));
    QVERIFY_THROWS_EXCEPTION(EncodingError,
                             f.comm.HttpStrPost(url, {QStringLiteral("param_name=Łukasz")}));
    QTest::qWait(50);
    QVERIFY(server.requests.isEmpty());
}

void TestHttp::secondRequestWhileOneWaitsIsRefused() {
    CommFixture f;
    HttpTestServer server;
    server.responder = HttpTestServer::answer(kOk, false, 300);
    bool refused = false;
    QTimer::singleShot(50, [&] {
        QVERIFY(f.comm.requestRunning());
        try {
            f.comm.HttpGet(server.url(QStringLiteral("/second")));
        } catch (const RequestRunningError&) {
            refused = true;
        }
    });
    QCOMPARE(f.comm.HttpGet(server.url(QStringLiteral("/first"))), QByteArray("OK"));
    QVERIFY(refused);
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(!f.comm.requestRunning());
    QCOMPARE(f.comm.HttpGet(server.url(QStringLiteral("/third"))), QByteArray("OK"));
}

void TestHttp::eventsAreProcessedWhileWaiting() {
    CommFixture f;
    HttpTestServer server;
    server.responder = HttpTestServer::answer(kOk, false, 400);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    f.comm.HttpGet(server.url(QStringLiteral("/")));
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
}

void TestHttp::httpsToAPlainServerFailsTheHandshake_data() {
    QTest::addColumn<HttpTestServer::Responder>("responder");
    QTest::newRow("answers in clear") << HttpTestServer::answerAtOnce(kOk);
    QTest::newRow("closes without a word") << HttpTestServer::answerAtOnce({});
}

// The failure names TLS, not a server that closed without an answer.
void TestHttp::httpsToAPlainServerFailsTheHandshake() {
    QFETCH(HttpTestServer::Responder, responder);
    if (!QSslSocket::supportsSsl()) {
        QSKIP("no TLS backend");
    }
    CommFixture f;
    f.setMember(QStringLiteral("diver"), QStringLiteral("secret"));
    HttpTestServer server;
    server.responder = responder;
    const QString url =
        QStringLiteral("https://%1/serv0.9/syncro/personal.xml.php").arg(server.authority());
    try {
        f.comm.HttpMultiPartPost(url, "secret member data");
        QFAIL("the request succeeded");
    } catch (const SocketError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral(
                     "The secure (TLS) connection to 127.0.0.1 could not be set up")),
                 qPrintable(error.message()));
    }
    const QByteArray sent = server.lastRequest();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.at(0), '\x16');  // a TLS handshake record, nothing in clear
    QVERIFY(!sent.contains("POST"));
    QVERIFY(!sent.contains("ZGl2ZXI6c2VjcmV0"));
    QVERIFY(!sent.contains("secret member data"));
}

void TestHttp::httpsThroughAProxyOpensATunnel() {
    if (!QSslSocket::supportsSsl()) {
        QSKIP("no TLS backend");
    }
    CommFixture f;
    f.setMember(QStringLiteral("diver"), QStringLiteral("secret"));
    HttpTestServer proxy;
    proxy.responder = [](QTcpSocket* socket, const QByteArray& received) {
        const qsizetype headerEnd = received.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        if (received.size() == headerEnd + 4) {
            socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
        } else {
            socket->disconnectFromHost();  // the TLS hello: this is no real service
        }
    };
    f.settings->ProxyHost = QStringLiteral("127.0.0.1");
    f.settings->ProxyPort = QString::number(proxy.serverPort());
    QVERIFY_THROWS_EXCEPTION(
        SocketError, f.comm.HttpGet(QStringLiteral("https://service.example/serv0.9/info/x.php")));
    const QByteArray sent = proxy.lastRequest();
    QVERIFY2(sent.startsWith("CONNECT service.example:443 HTTP/1.1\r\n"), sent.constData());
    QVERIFY(!sent.contains("GET"));
    QVERIFY(!sent.contains("ZGl2ZXI6c2VjcmV0"));
}

NEREVA_TEST_MAIN(TestHttp)
#include "test_http.moc"
