/*
 * Checks the sharing texts and a few small helpers as plain functions, with no window or service.
 * Most tests are tables: the _data method fills the rows, and the method of the same name runs
 * once for each and fetches its columns by name. The expected French strings are compared whole,
 * so punctuation, plurals and separators are part of what is checked.
 */
#include "features/sharing/presentation/recipient_components.h"
#include "features/sharing/presentation/share_texts.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace korvane;

class ShareTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "collective" is how many of the staged recipients are groups. None gives the wording for
    // people, all of them the wording for groups, and anything between (3 staged, 1 group) the
    // mixed one.
    void emailNotices_data()
    {
        QTest::addColumn<int>("staged");
        QTest::addColumn<int>("collective");
        QTest::addColumn<QString>("text");
        QTest::newRow("one group") << 1 << 1 << "Un e-mail d'invitation sera envoyé à chaque membre de ce groupe.";
        QTest::newRow("one person") << 1 << 0 << "Un e-mail d'invitation sera envoyé à ce destinataire.";
        QTest::newRow("people only") << 2 << 0 << "Un e-mail d'invitation sera envoyé à ces 2 destinataires.";
        QTest::newRow("groups only") << 3 << 3 << "Un e-mail d'invitation sera envoyé aux membres de ces 3 groupes.";
        QTest::newRow("mixed") << 3 << 1
                               << "Un e-mail d'invitation sera envoyé à ces 3 destinataires (chaque membre des groupes "
                                  "compris).";
    }
    void emailNotices()
    {
        QFETCH(int, staged);
        QFETCH(int, collective);
        QFETCH(QString, text);
        QCOMPARE(share_texts::emailNotice(staged, collective), text);
    }

    void partialFailureNamesStagedRecipients()
    {
        const QList<StagedRecipient> staged { { "u1", SharePrincipalType::user, "Ana" },
            { "u2", SharePrincipalType::user, "Bea" } };
        // The failure carries an id only. The name comes from the staged recipient with the same
        // id, and the blanks around the reason are trimmed.
        BatchShareFailure bea { SharePrincipalType::user, "u2", "POLICY", "  Politique de partage " };
        QCOMPARE(share_texts::partialFailureMessage({ bea }, staged),
            QStringLiteral("1 destinataire n'a pas pu être ajouté :\nBea — Politique de partage"));
        // Nobody staged has the id x9 and the reason is blank, so the line falls back to the bare
        // id, without a dash.
        BatchShareFailure stranger { SharePrincipalType::user, "x9", "UNKNOWN", "   " };
        QCOMPARE(share_texts::partialFailureMessage({ bea, stranger }, staged),
            QStringLiteral("2 destinataires n'ont pas pu être ajoutés :\nBea — Politique de partage\nx9"));
    }

    void accessRows_data()
    {
        QTest::addColumn<QJsonObject>("share");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("external address")
            << QJsonObject { { "principalType", "EXTERNAL_EMAIL" }, { "principalId", "jean.d@part.fr" },
                   { "expiresAt", "2026-07-05T10:00:00Z" } }
            << "jean.d" << "jean.d@part.fr • Expire le 05/07/2026";
        // Nothing stands before the @, so the whole address serves as the name, which would
        // otherwise be empty.
        QTest::newRow("address starting with @") << QJsonObject { { "principalType", "EXTERNAL_EMAIL" }, { "principalId", "@x.fr" } }
                                                 << "@x.fr" << "@x.fr";
        QTest::newRow("group without downloads")
            << QJsonObject { { "principalType", "GROUP" }, { "principalId", "g" }, { "name", "Equipe" },
                   { "disableDownload", true } }
            << "Equipe" << "Groupe • Téléchargement interdit";
        QTest::newRow("circle") << QJsonObject { { "principalType", "CIRCLE" }, { "principalId", "c" }, { "name", "Cercle A" } }
                                << "Cercle A" << "Cercle";
        QTest::newRow("person: no subtitle")
            << QJsonObject { { "principalType", "USER" }, { "principalId", "u" }, { "name", "Ana" } } << "Ana" << QString();
    }
    void accessRows()
    {
        QFETCH(QJsonObject, share);
        QFETCH(QString, name);
        QFETCH(QString, subtitle);
        // The rows go through the real parser, so they also cover shares that lack most of their
        // fields.
        const Share parsed = Share::fromJson(share);
        QCOMPARE(share_texts::accessName(parsed), name);
        // A missing subtitle and an empty one compare alike here: the person's row expects one or
        // the other.
        QCOMPARE(share_texts::accessSubtitle(parsed).value_or(QString()), subtitle);
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Blanks at the ends and between words are skipped, and only the first two words count:
        // "jean" and "paul" give "JP".
        QTest::newRow("four words, extra spaces") << "  jean   paul de  la " << "JP";
        QTest::newRow("accented small letter") << "élodie" << "É";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("spaces") << "   " << "?";
        // The "e" and its accent are two code units but one letter to the reader. Taking only the
        // first unit would lose the accent.
        QTest::newRow("combining mark kept whole") << QString("e\u0301mile durand") << QString("E\u0301D");
        // The emoji takes two UTF-16 units, and half of it would be unreadable. The literal is
        // split before "A" because A is a hex digit and would be read as part of the \x80 escape.
        QTest::newRow("emoji outside the BMP") << QString::fromUtf8("\xF0\x9F\x98\x80 ami") << QString::fromUtf8("\xF0\x9F\x98\x80" "A");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(share_texts::recipientInitials(name), initials);
    }

    void groupSuggestionSubtitles()
    {
        QCOMPARE(share_texts::groupSubtitle(12, QStringLiteral("Finance")), QStringLiteral("12 membres · Finance"));
        QCOMPARE(share_texts::groupSubtitle(1, std::nullopt), QStringLiteral("1 membre"));
        // An unknown count reads as 0, and an empty detail is dropped together with its separator.
        QCOMPARE(share_texts::groupSubtitle(std::nullopt, QStringLiteral("")), QStringLiteral("0 membres"));
    }

    void facepile()
    {
        // The first avatar takes 32 and each further one 21.76. Seven get five steps, not six, so
        // the width is capped: 140.8. Three are below the cap: 32 + 2 * 21.76 = 75.52.
        QCOMPARE(RecipientFacepile::widthFor(7), 32 + 5 * 21.76);
        QCOMPARE(RecipientFacepile::widthFor(3), 75.52);
        // The first name is followed by the count of the others: two people give "1 autre", four
        // give "3 autres". An empty list gives an empty text.
        QCOMPARE(RecipientFacepile::summarize({ { "Ana", false }, { "Bea", false } }), QStringLiteral("Ana et 1 autre"));
        QCOMPARE(RecipientFacepile::summarize({ { "Ana", false }, { "B", false }, { "C", true }, { "D", false } }),
            QStringLiteral("Ana et 3 autres"));
        QCOMPARE(RecipientFacepile::summarize({}), QString());
    }

    void trustedAvatars_data()
    {
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("trusted");
        // Plain http passes here because scheme, host and port are all those of the API. The next
        // row changes the scheme alone and is refused.
        QTest::newRow("api host over http, api on http same port")
            << "http://api.local:8080" << "http://api.local:8080/a.png" << true;
        QTest::newRow("api host over http, api on https") << "https://api.local" << "http://api.local/a.png" << false;
        // An https address without a port means 443, so 8443 is another origin.
        QTest::newRow("api host, other port") << "https://api.local" << "https://api.local:8443/a.png" << false;
        QTest::newRow("product subdomain over https") << "https://api.local" << "https://cdn.korvane.app/a.png" << true;
        QTest::newRow("product subdomain over http") << "https://api.local" << "http://cdn.korvane.app/a.png" << false;
        // This host ends with the product's domain as plain text, but has no dot before it. A
        // simple comparison of endings would let it through.
        QTest::newRow("look-alike host") << "https://api.local" << "https://evilkorvane.app/a.png" << false;
        QTest::newRow("any other host") << "https://api.local" << "https://pics.example.com/a.png" << false;
        QTest::newRow("not a web address") << "https://api.local" << "file:///etc/passwd" << false;
    }
    void trustedAvatars()
    {
        QFETCH(QString, api);
        QFETCH(QString, url);
        QFETCH(bool, trusted);
        QCOMPARE(isTrustedAvatarUrl(url, QUrl(api)), trusted);
    }
};

KORVANE_TEST(ShareTextsTest)

#include "share_texts_test.moc"
