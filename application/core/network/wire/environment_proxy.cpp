#include "core/network/wire/environment_proxy.h"

#include <QHostAddress>
#include <QtGlobal>

namespace brakenvale {

EnvironmentProxy EnvironmentProxy::fromProcessEnvironment() {
    // The six variables alone, read where they are: QProcessEnvironment copies and decodes the
    // whole environment, for each client set up at start.
    QHash<QString, QString> values;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"}) {
        if (qEnvironmentVariableIsSet(name))
            values.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
    return EnvironmentProxy(std::move(values));
}

QString EnvironmentProxy::variable(const char* lower, const char* upper) const {
    const auto found = m_environment.constFind(QString::fromLatin1(lower));
    if (found != m_environment.cend())
        return found.value();
    return m_environment.value(QString::fromLatin1(upper));
}

namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool excluded(const QString& host, const QString& noProxy) {
    const QStringList entries = noProxy.split(u',');
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(u'[') && entry.endsWith(u']')) {
            if (entry == u'[' + host + u']')
                return true;
            continue;
        }
        if (host.endsWith(entry, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QNetworkProxy EnvironmentProxy::proxyFor(const QUrl& url) const {
    const QString host = url.host();
    if (host.isEmpty() || isLoopbackHost(host))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    if (excluded(host, variable("no_proxy", "NO_PROXY")))
        return QNetworkProxy(QNetworkProxy::NoProxy);

    const QString scheme = url.scheme().toLower();
    QString option;
    if (scheme == QLatin1String("ws") || scheme == QLatin1String("http"))
        option = variable("http_proxy", "HTTP_PROXY");
    else if (scheme == QLatin1String("wss") || scheme == QLatin1String("https"))
        option = variable("https_proxy", "HTTPS_PROXY");
    option = option.trimmed();
    if (option.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);

    // "scheme://user:password@host:port/path" with every part but the host optional.
    const qsizetype schemeEnd = option.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0)
        option = option.mid(schemeEnd + 3);
    const qsizetype slash = option.indexOf(u'/');
    if (slash >= 0)
        option = option.left(slash);
    QString user;
    QString password;
    const qsizetype at = option.lastIndexOf(u'@');
    if (at >= 0) {
        const QString credentials = option.left(at);
        option = option.mid(at + 1);
        const qsizetype colon = credentials.indexOf(u':');
        user = QUrl::fromPercentEncoding(credentials.left(colon).toUtf8());
        if (colon >= 0)
            password = QUrl::fromPercentEncoding(credentials.mid(colon + 1).toUtf8());
    }
    QString proxyHost = option;
    quint16 port = 1080;
    if (option.startsWith(u'[')) {
        const qsizetype close = option.indexOf(u']');
        proxyHost = option.mid(1, close - 1);
        if (close >= 0 && option.mid(close + 1).startsWith(u':'))
            port = option.mid(close + 2).toUShort();
    } else if (const qsizetype colon = option.lastIndexOf(u':'); colon >= 0) {
        proxyHost = option.left(colon);
        port = option.mid(colon + 1).toUShort();
    }
    if (proxyHost.isEmpty() || port == 0)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, proxyHost, port, user, password);
}

QList<QNetworkProxy> EnvironmentProxyFactory::queryProxy(const QNetworkProxyQuery& query) {
    return {m_proxy.proxyFor(query.url())};
}

} // namespace brakenvale
