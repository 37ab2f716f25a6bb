// What an update's archive must hold, and how its application replaces the installed one.

#include "platform/SystemApplication.h"
#include "support/AppTest.h"
#include "support/UpdateDesk.h"

namespace parcelory::test {

TEST_F(UpdateDesk, AFailedDownloadReportsWhyAndLeavesNoFiles)
{
    write(u"victim"_s, "precious");
    const QString pack = u"; rm -f site/a.zip; (cd new && zip -qry ../site/a.zip .)"_s;
    const QString port = QString::number(QUrl(url("")).port());
    const Json rows =
        table(u"updates"_s, "failed downloads"); // a script that damages the archive's contents, reason, URL
    for (const Json &row : rows) {
        sh(u"rm -rf new"_s);
        make(u"new/Parcelory.app"_s, 2);
        const QString damage = text(row[0]).replace(u"%1"_s, programIn(u"new/Parcelory.app"_s));
        ASSERT_EQ(sh(damage + pack + u"; head -c 20000 site/a.zip >site/half.zip"_s), 0) << row;
        const QString address = row.size() > 2 ? text(row[2]) : u"http://127.0.0.1:PORT/a.zip"_s;
        cut = address.endsWith(u"?cut");
        EXPECT_THAT(
            install(offerOf(QString(address).replace(u"PORT"_s, port).replace(u"FOLDER"_s, desk.folder.path()))),
            testing::AllOf(testing::StartsWith("Update failed: "), HasSubstr(row[1].get<std::string>())));
        EXPECT_EQ(checker.phase, UpdatePhase::idle) << row;
        EXPECT_EQ(entries(u"tmp"_s), QStringList()) << row;
    }
    EXPECT_EQ(read(u"victim"_s), "precious");
    settle();
    EXPECT_EQ(errors.entries().size(), qsizetype(rows.size()));
    EXPECT_EQ(errors.entries().first().context, u"Self-Update"_s);

    cut = false;
    sh(u"cd new; touch ../evil; zip -qr ../site/a.zip . ../evil"_s);
    const QString usual = std::exchange(desk.application.installed, SystemApplication::bundleAround(u"/usr/bin"_s));
    EXPECT_THAT(install(offerOf(url("a.zip"))), HasSubstr("update it the way it was installed"));
    desk.application.installed = usual;
    EXPECT_THAT(install(offerOf(url("a.zip"))), HasSubstr("ready to install"));
    EXPECT_EQ(entries(u"tmp"_s).size(), 1) << "nothing of an archive gets out of its folder";
}

TEST_F(UpdateDesk, WithAPublicKeyInstallsOnlySignedArchives)
{
    // A published pair of keys: the openssl that comes with macOS makes none of this kind.
    write(u"key"_s, "-----BEGIN PRIVATE KEY-----\n"
                    "MC4CAQAwBQYDK2VwBCIEINTuctv5E1hK1bbY8fdp+K06/nwoy/HU++CXqI9EdVhC\n"
                    "-----END PRIVATE KEY-----\n");
    desk.platform.deployment.updatePublicKey = u"Gb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE="_s;
    const UpdateInfo whole = publish(u"key"_s);
    UpdateInfo anonymous = whole, renamed = whole;
    anonymous.signature = std::nullopt;
    renamed.version = u"3"_s;
    EXPECT_THAT(install(anonymous), HasSubstr("not signed by its publisher"));
    EXPECT_THAT(install(renamed), HasSubstr("not signed by its publisher"));
    sh(u"cp site/Parcelory-2.zip keep; printf x >>site/Parcelory-2.zip"_s);
    EXPECT_THAT(install(whole), HasSubstr("not the announced update"));
    EXPECT_EQ(entries(u"tmp"_s), QStringList());
    sh(u"mv keep site/Parcelory-2.zip"_s);
    EXPECT_THAT(install(whole), HasSubstr("ready to install"));
}

TEST_F(UpdateDesk, WithoutAPublicKeyTellsThatSignaturesAreNotVerified)
{
    UpdateInfo info = publish();
    EXPECT_THAT(checker.signatureNote().toStdString(), HasSubstr("not verified"));
    const QByteArray number = R"({"version": "2", "url": "u", "notes": "", "signature": 5})";
    for (const QString &garbage :
         {u"?"_s, u"AAAA"_s, QString(88, u'A'), parseUpdateFeed(number)->signature.value_or(QString())}) {
        info.signature = garbage;
        EXPECT_THAT(install(info), HasSubstr("signature is damaged")) << garbage.toStdString();
    }
    sh(u"echo 2.0 >new.app/version; "_s +
       QStringLiteral(PARCELORY_SOURCE_DIR "/tools/make-update new.app 2.0 '%1' site </dev/null").arg(url("")));
    info = parseUpdateFeed(read(u"site/parcelory-latest.json"_s)).value();
    info.signature = QString(86, u'A') + u"=="_s; // a signature, but there is no key to verify it
    EXPECT_THAT(install(info), HasSubstr("ready to install"));
    desk.platform.deployment.updatePublicKey = u"key"_s;
    EXPECT_EQ(checker.signatureNote(), QString());
}

TEST_F(UpdateDesk, AFailedSwapAlwaysLeavesACompleteApp)
{
    const QString file = programIn(u"$2"_s); // the state after a full disk:
    const QByteArray half = u"{ mkdir -p \"%1\"; : >\"%2\"; exit 1; }"_s.arg(folderOf(file), file).toUtf8();
    const QString call = QStringLiteral("PATH=$PWD:$PATH exec /bin/sh " PARCELORY_SOURCE_DIR "/src/shell/swap.sh "
                                        "4194305 \"$PWD/Applications/Parcelory.app\" new/Parcelory.app");
    for (const Json &row : table(u"updates"_s, "swaps")) {
        SCOPED_TRACE(row);
        const QByteArray move = bytes(row[1]).replace("HALF", half);
        const int status = row[2], version = row[3];
        make(u"Applications/Parcelory.app"_s, 1);
        make(u"new/Parcelory.app"_s, 2);
        write(u"mv"_s, "#!/bin/sh\necho >>count; n=$(grep -c '' count)\n" + move + "\nexec /bin/mv \"$@\"\n");
        sh(u"rm -f count started"_s);
        EXPECT_EQ(sh(call), status);
        if (status != 137) // a requested restart happens even if the swap fails
            runUntil([&] { return read(u"started"_s) == "v" + QByteArray::number(version) + "\n"; });
        runUntil([&] { return installedProgram() == program(version); });
        if (status == 1)
            EXPECT_EQ(entries(u"Applications"_s), QStringList{u"Parcelory.app"_s});
    }
}

TEST_F(UpdateDesk, StartsTheNewAppIfTheInstalledAppWasMovedMeanwhile)
{
    const QString installed = u"Applications/Parcelory.app"_s, staged = u"kxupdate-1/Parcelory.app"_s;
    // at: where the new application is afterwards
    const std::tuple<const char *, int, QString> rows[] = {
        {"mv Applications/Parcelory.app elsewhere", 0, installed},
        {"mv Applications elsewhere", 1, staged},
    };
    for (const auto &[moved, status, at] : rows) {
        SCOPED_TRACE(moved);
        sh(u"rm -rf Applications elsewhere kxupdate-1 started"_s);
        make(installed, 1);
        make(staged, 2);
        write(u"kxupdate-1/lock"_s, "");
        ASSERT_EQ(sh(QString::fromLatin1(moved)), 0);
        EXPECT_EQ(sh(QStringLiteral("PATH=$PWD:$PATH exec /bin/sh " PARCELORY_SOURCE_DIR "/src/shell/swap.sh 4194305 "
                                    "\"$PWD/Applications/Parcelory.app\" \"$PWD/kxupdate-1/Parcelory.app\"")),
                  status);
        runUntil([&] { return read(u"started"_s) == "v2\n"; });
        EXPECT_EQ(read(programIn(at)), program(2));
        EXPECT_EQ(sh(u"test -e kxupdate-1/lock"_s), 1) << "a folder with a lock may be swept";
    }
}

TEST_F(UpdateDesk, CleansTheModesOfAnArchive)
{
    make(u"new/Parcelory.app"_s, 2);
    ASSERT_EQ(
        sh(u"cd new; echo >Parcelory.app/note; chmod 777 Parcelory.app %1; chmod 6777 Parcelory.app/%2; chmod 466 "
           "Parcelory.app/note; ln -s %2 Parcelory.app/link; zip -qry ../site/a.zip ."_s.arg(
               folderOf(programIn(u"Parcelory.app"_s)), programInBundle)),
        0);
    const mode_t usualMask = ::umask(0);
    EXPECT_THAT(install(offerOf(url("a.zip"))), HasSubstr("ready to install"));
    ::umask(usualMask);
    EXPECT_EQ(sh(u"cd tmp/kxupdate-*/Parcelory.app; test -w note; test -x %1; test -z \"$(find . ! -type l \\( "
                 "-perm -020 -o -perm -002 -o -perm -4000 -o -perm -2000 \\))\""_s.arg(programInBundle)),
              0);
}

} // namespace parcelory::test
