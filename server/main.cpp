// slapduel-server: the studio's products server (serve), its demo studio (demo) and the
// studio's admin tool (admin), one program with three commands.
#include "server/admin/Operations.h"
#include "server/content/Names.h"
#include "server/demo/Demo.h"
#include "server/http/HttpServer.h"
#include "server/store/OpenStore.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <functional>
#include <iostream>

using namespace sdserver;

namespace {

// Joins the names with a comma and a blank. The separator goes in front of a name and is left out
// while the text is still empty, so X and Y give "X, Y".
std::string NamesOf(NameSet set) {
    std::string s;
    for (const auto& n : Names(set))
        s += (s.empty() ? "" : ", ") + n;
    return s;
}

// A validator for an option holding one of a set's enumerator names.
CLI::Validator NameIn(NameSet set) {
    // CLI11 takes an empty string from a validator as success and other text as the error to show.
    // The option's value stays the name as typed; ValueIn turns it into a number later.
    return CLI::Validator(
        [set](std::string& v) { return ValueOf(set, v) ? std::string() : v + " is not one of " + NamesOf(set); },
        "NAME");
}

// Dereferences without a test, so the name must already have passed NameIn for the same set. An
// option read through here needs that check when it is declared.
int ValueIn(NameSet set, const std::string& name) { return *ValueOf(set, name); }

// Anything outside the four true words counts as false. The kBool check on the options is what
// stops a misspelling such as "ture" from quietly meaning false.
bool Truth(const std::string& v) { return v == "true" || v == "1" || v == "on" || v == "yes"; }
const auto kBool = CLI::IsMember({"true", "false", "1", "0", "on", "off", "yes", "no"});

constexpr const char* kDbHelp =
    "SQLite database file (created when missing), or a PostgreSQL database as postgresql://USER@HOST:PORT/NAME";

// Exit code 1 means that a well-formed command could not be carried out. Command lines that cannot
// be parsed end with 2, so scripts can tell the two apart.
int Fail(const std::string& why) {
    std::cerr << "slapduel-server: " << why << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Slap Duel's products server: the project, house-ad, consent and analytics routes the game calls"};
    // Exactly one of serve, demo and admin has to be given, which is why the code after parsing
    // can treat admin as what remains.
    app.require_subcommand(1, 1);
    app.failure_message(CLI::FailureMessage::help);

    // ---- serve ----
    ServeOptions serveOpts;
    // Both are kept as text during parsing and turned into Host, Port and Region once serve is
    // known to be the chosen command.
    std::string listen = "127.0.0.1:0", region = "outside";
    auto* serve = app.add_subcommand("serve", "Answer the game's requests");
    // Defaults live in ServeOptions, and the help strings below repeat them by hand, so a changed
    // default has to be changed in both places.
    serve->add_option("--db", serveOpts.Db, kDbHelp)->required();
    // The figure is per process: 4 workers with 16 connections each can hold 64 on the database
    // server, which has to allow that many.
    serve->add_option("--db-connections", serveOpts.DbConnections,
                      "Connections to a database server per process (default 16)")
        ->check(CLI::Range(1, 256));
    serve->add_option("--keep-events-days", serveOpts.KeepEventsDays,
                      "Days of analytics events a database server keeps; the daily figures stay (default 365; "
                      "0 keeps them all)")
        ->check(CLI::Range(0, 36500));
    serve->add_option("--ads-root", serveOpts.AdsRoot, "Folder holding the house-ad files")->required();
    serve->add_option("--listen", listen, "HOST:PORT; port 0 picks a free one (default 127.0.0.1:0)");
    serve->add_option("--region", region, "What the region lookup answers")->check(CLI::IsMember({"eea", "outside", "error"}));
    // Neither TLS option is marked as required, since a loopback address works without them. Serve
    // refuses one given without the other, and a non-loopback host given neither.
    serve->add_option("--tls-cert", serveOpts.TlsCert, "PEM certificate (needed for a non-loopback address)");
    serve->add_option("--tls-key", serveOpts.TlsKey, "PEM private key");
    serve->add_option("--admin-token", serveOpts.AdminToken, "Token that opens /dashboard (or SLAPDUEL_ADMIN_TOKEN)");
    serve->add_option("--threads", serveOpts.Threads, "Threads made at start, per process (default 64)")
        ->check(CLI::Range(4, 1024));
    // ServeHere raises this to the number of threads when it is smaller: with 64 threads, a limit
    // of 10 becomes 64.
    serve->add_option("--max-connections", serveOpts.MaxConnections,
                      "Connections served at once per process; more wait their turn (default 2048)")
        ->check(CLI::Range(4, 65536));
    serve->add_option("--workers", serveOpts.Workers, "Server processes sharing the port (default 1)")
        ->check(CLI::Range(1, 256));
    // Reuse applies to the five form routes and to answers with status 200. The cache belongs to a
    // thread, so after a change in the store two threads may give different answers until the kept
    // one expires.
    serve->add_option("--cache-ms", serveOpts.CacheMs,
                      "How long a project or house-ad answer may be reused, in ms (default 1000; 0 never)")
        ->check(CLI::Range(0, 60000));
    serve->add_option("--request-deadline-ms", serveOpts.RequestDeadlineMs,
                      "How long a request may take to arrive, from its first byte to the end of its body, in ms; "
                      "a client still sending then is answered 408 and cut off (default 30000)")
        ->check(CLI::Range(100, 600000));

    // ---- demo ----
    std::string demoDb, demoAds, demoResources = SLAPDUEL_SERVER_RESOURCES;
    auto* demo = app.add_subcommand("demo", "Seed the demo studio (the game's project and three other games)");
    demo->add_option("--db", demoDb, kDbHelp)->required();
    demo->add_option("--ads-root", demoAds, "Folder the house-ad files are copied into")->required();
    demo->add_option("--resources", demoResources, "The game's resources folder")->check(CLI::ExistingDirectory);

    // ---- admin ----
    std::string adminDb, adminAds;
    auto* admin = app.add_subcommand("admin", "Manage developers, projects and their content");
    admin->add_option("--db", adminDb, kDbHelp)->required();
    // Optional here because most admin commands do without it; the file add and file remove
    // actions test for it themselves.
    admin->add_option("--ads-root", adminAds, "Folder of the house-ad files (for file add and remove)");
    admin->require_subcommand(1, 1);
    // Holds the one admin command to run. CLI11 calls the chosen leaf's callback inside parse,
    // which only stores a function here; main runs it after the database is open. The stored
    // functions refer to main's option variables, so those must be declared at this level and
    // outlive the call.
    std::function<int(Store&)> action;
    auto leaf = [](CLI::App* parent, const char* name, const char* help) {
        auto* c = parent->add_subcommand(name, help);
        return c;
    };

    // developers
    auto* dev = admin->add_subcommand("developer", "Developers and their signatures")->require_subcommand(1, 1);
    std::string devName, devSignature;
    std::int64_t devId = 0;
    auto* devAdd = leaf(dev, "add", "Add a developer; prints the new signature once");
    devAdd->add_option("--name", devName)->required();
    devAdd->add_option("--signature", devSignature, "Use this signature instead of making one (35 to 55 characters)");
    devAdd->callback([&] {
        action = [&](Store& s) {
            std::string made;
            std::int64_t id = 0;
            // The Checked operations return the reason for a refusal, and an empty string means
            // success. The new id and the signature come back through the last two arguments.
            if (auto why = AddDeveloperChecked(s, devName, devSignature, id, made); !why.empty()) return Fail(why);
            std::cout << "developer " << id << " added\nsignature (shown only now): " << made << "\n";
            return 0;
        };
    });
    leaf(dev, "list", "List developers")->callback([&] {
        action = [](Store& s) {
            for (const auto& d : s.ListDevelopers())
                std::cout << d.Id << "\t" << d.Name << "\n";
            return 0;
        };
    });
    auto* devRemove = leaf(dev, "remove", "Remove a developer who owns no project");
    devRemove->add_option("--id", devId)->required();
    devRemove->callback([&] {
        // A false result is reported as an unknown id. Exceptions from the store pass through to
        // the handler at the end of main.
        action = [&](Store& s) { return s.RemoveDeveloper(devId) ? 0 : Fail("no developer " + std::to_string(devId)); };
    });

    // projects
    auto* proj = admin->add_subcommand("project", "Projects and their switches")->require_subcommand(1, 1);
    // These variables are shared by add, set, show and remove. That works because exactly one leaf
    // is parsed in a run, so no two commands write to them.
    int projId = 0;
    std::int64_t projDeveloper = 0;
    // The on/off switches are kept as text so that the several accepted spellings can be checked
    // by kBool and read by Truth.
    std::string projName, projBrand, projCategory, projActive, projTestAds, projShowAds, projShowCrossPromo,
        projEnableLog, projSecret;
    int projCampaign = 0, projOverride = 0;
    // Declares the options that add and set have in common. With `adding` false only the id is
    // required, and there is no option for the developer or the secret, so set cannot change
    // either.
    auto addProjectOptions = [&](CLI::App* c, bool adding) {
        c->add_option("--id", projId, "Project id (positive)")->required();
        auto* n = c->add_option("--name", projName, "Display name (no \":\")");
        auto* b = c->add_option("--brand", projBrand, NamesOf(NameSet::Brand))->check(NameIn(NameSet::Brand));
        auto* k = c->add_option("--category", projCategory, "Store category")->check(NameIn(NameSet::Category));
        if (adding) {
            c->add_option("--developer", projDeveloper, "Owning developer's id")->required();
            n->required();
            b->required();
            k->required();
            c->add_option("--analytics-secret", projSecret, "Use this analytics secret instead of making one");
        }
        c->add_option("--active", projActive)->check(kBool);
        c->add_option("--test-ads", projTestAds)->check(kBool);
        c->add_option("--show-ads", projShowAds)->check(kBool);
        c->add_option("--show-cross-promo", projShowCrossPromo)->check(kBool);
        c->add_option("--enable-log", projEnableLog)->check(kBool);
        c->add_option("--campaign-type", projCampaign, "0 Local, 1 Brand, 2 Category, 3 Universal")->check(CLI::Range(0, 3));
        c->add_option("--campaign-override", projOverride, "0 to 3")->check(CLI::Range(0, 3));
    };
    // Copies only the options that were typed. The count matters because a variable's default
    // looks like a real value: "--campaign-type 0" has a count of 1 and writes 0, while leaving it
    // out has a count of 0 and keeps a stored 2. `c` must be the subcommand that was parsed, as
    // counts are kept per subcommand.
    auto applyProjectOptions = [&](CLI::App* c, Project& p) {
        if (c->count("--name")) p.Name = projName;
        if (c->count("--brand")) p.Brand = ValueIn(NameSet::Brand, projBrand);
        if (c->count("--category")) p.Category = ValueIn(NameSet::Category, projCategory);
        if (c->count("--active")) p.Active = Truth(projActive);
        if (c->count("--test-ads")) p.Switches.TestAds = Truth(projTestAds);
        if (c->count("--show-ads")) p.Switches.ShowAds = Truth(projShowAds);
        if (c->count("--show-cross-promo")) p.Switches.ShowCrossPromo = Truth(projShowCrossPromo);
        if (c->count("--enable-log")) p.Switches.EnableLog = Truth(projEnableLog);
        if (c->count("--campaign-type")) p.Switches.CampaignType = projCampaign;
        if (c->count("--campaign-override")) p.Switches.CampaignOverride = projOverride;
    };
    auto* projAdd = leaf(proj, "add", "Add a project; prints its analytics secret once");
    addProjectOptions(projAdd, true);
    projAdd->callback([&] {
        action = [&](Store& s) {
            Project p;
            // Id and owner are set here and not in applyProjectOptions, because set finds a
            // project by its id and must leave its owner alone. Switches that were not typed keep
            // the defaults of a new Project.
            p.Id = projId;
            p.DeveloperId = projDeveloper;
            applyProjectOptions(projAdd, p);
            std::string made;
            if (auto why = AddProjectChecked(s, p, projSecret, made); !why.empty()) return Fail(why);
            std::cout << "project " << p.Id << " added\nanalytics secret (shown only now): " << made << "\n";
            return 0;
        };
    });
    auto* projSet = leaf(proj, "set", "Change a project's name, labels or switches");
    addProjectOptions(projSet, false);
    projSet->callback([&] {
        action = [&](Store& s) {
            // The whole record is read, changed in memory and written back, so fields without an
            // option on the command line keep their stored values.
            auto p = s.FindProject(projId);
            if (!p) return Fail("no project " + std::to_string(projId));
            applyProjectOptions(projSet, *p);
            if (auto why = UpdateProjectChecked(s, *p); !why.empty()) return Fail(why);
            return 0;
        };
    });
    leaf(proj, "list", "List projects")->callback([&] {
        action = [](Store& s) {
            // Each line has four tab-separated columns, then one more for each platform, so its
            // length varies. The platforms take a separate store call per project.
            for (const auto& p : s.ListProjects()) {
                std::cout << p.Id << "\t" << p.Name << "\t" << NameOf(NameSet::Brand, p.Brand) << "\t"
                          << NameOf(NameSet::Category, p.Category) << "\t" << (p.Active ? "active" : "inactive");
                for (const auto& pl : s.Platforms(p.Id))
                    std::cout << "\t" << NameOf(NameSet::Platform, pl.Platform);
                std::cout << "\n";
            }
            return 0;
        };
    });
    auto* projShow = leaf(proj, "show", "Show one project with its switches, platforms, placements and keys");
    projShow->add_option("--id", projId)->required();
    projShow->callback([&] {
        action = [&](Store& s) {
            auto p = s.FindProject(projId);
            if (!p) return Fail("no project " + std::to_string(projId));
            const auto& w = p->Switches;
            // The stored numbers for brand and category are turned back into names.
            std::cout << "project " << p->Id << " " << p->Name << " (developer " << p->DeveloperId << ", "
                      << NameOf(NameSet::Brand, p->Brand) << ", " << NameOf(NameSet::Category, p->Category) << ", "
                      << (p->Active ? "active" : "inactive") << ")\n"
                      << "TestAds " << w.TestAds << " ShowAds " << w.ShowAds << " ShowCrossPromo " << w.ShowCrossPromo
                      << " EnableLog " << w.EnableLog << " CampaignType " << w.CampaignType << " CampaignOverride "
                      << w.CampaignOverride << "\n";
            for (const auto& pl : s.Platforms(p->Id))
                std::cout << "platform " << NameOf(NameSet::Platform, pl.Platform) << " " << pl.StoreLink << "\n";
            for (const auto& r : s.Placements(p->Id))
                std::cout << "placement " << NameOf(NameSet::PlacementName, r.Placement) << ":"
                          << NameOf(NameSet::PlacementType, r.Type) << ":" << r.Use << "\n";
            for (const auto& k : s.MediationKeys(p->Id))
                std::cout << "mediation key " << NameOf(NameSet::Platform, k.Platform) << " " << k.Key << "\n";
            return 0;
        };
    });
    auto* projRemove = leaf(proj, "remove", "Remove a project and its content (its file names stay taken)");
    projRemove->add_option("--id", projId)->required();
    projRemove->callback([&] {
        action = [&](Store& s) { return s.RemoveProject(projId) ? 0 : Fail("no project " + std::to_string(projId)); };
    });

    // platforms
    auto* plat = admin->add_subcommand("platform", "Platforms a project is built for")->require_subcommand(1, 1);
    int platProject = 0;
    std::string platName, platLink;
    auto* platSet = leaf(plat, "set", "Add a platform (or change its store link)");
    platSet->add_option("--project", platProject)->required();
    platSet->add_option("--platform", platName, NamesOf(NameSet::Platform))->required()->check(NameIn(NameSet::Platform));
    platSet->add_option("--store-link", platLink, "https page on the platform's store (none for UDP)");
    platSet->callback([&] {
        // ValueIn can be used here because NameIn accepted the name during parsing, before this
        // function runs. A store link that was not given is passed on as an empty string.
        action = [&](Store& s) {
            auto why = SetPlatformChecked(s, platProject, ValueIn(NameSet::Platform, platName), platLink);
            return why.empty() ? 0 : Fail(why);
        };
    });
    auto* platRemove = leaf(plat, "remove", "Remove a platform");
    platRemove->add_option("--project", platProject)->required();
    platRemove->add_option("--platform", platName)->required()->check(NameIn(NameSet::Platform));
    platRemove->callback([&] {
        action = [&](Store& s) {
            return s.RemovePlatform(platProject, ValueIn(NameSet::Platform, platName)) ? 0 : Fail("no such platform");
        };
    });

    // placements
    auto* place = admin->add_subcommand("placements", "A project's ad placement table")->require_subcommand(1, 1);
    int placeProject = 0;
    // Collects the rows of one command in the order typed. As the set replaces the whole table,
    // rows to be kept must be given again, and because --row is required this command cannot be
    // used to empty the table.
    std::vector<std::string> placeRows;
    auto* placeSet = leaf(place, "set", "Replace the table, rows in order");
    placeSet->add_option("--project", placeProject)->required();
    placeSet->add_option("--row", placeRows, "Placement:PlacementType:Use, e.g. MainMenu:Network:1")->required();
    placeSet->callback([&] {
        action = [&](Store& s) {
            auto why = SetPlacementsChecked(s, placeProject, placeRows);
            return why.empty() ? 0 : Fail(why);
        };
    });
    auto* placeList = leaf(place, "list", "Show the table");
    placeList->add_option("--project", placeProject)->required();
    placeList->callback([&] {
        action = [&](Store& s) {
            // Prints a row in the form that --row takes, such as MainMenu:Network:1, so a listed
            // table can be edited and passed back to set.
            for (const auto& r : s.Placements(placeProject))
                std::cout << NameOf(NameSet::PlacementName, r.Placement) << ":" << NameOf(NameSet::PlacementType, r.Type)
                          << ":" << r.Use << "\n";
            return 0;
        };
    });

    // mediation keys
    auto* key = admin->add_subcommand("key", "Mediation keys per platform")->require_subcommand(1, 1);
    int keyProject = 0;
    std::string keyPlatform, keyValue;
    auto* keySet = leaf(key, "set", "Set a platform's key");
    keySet->add_option("--project", keyProject)->required();
    keySet->add_option("--platform", keyPlatform)->required()->check(NameIn(NameSet::Platform));
    keySet->add_option("--key", keyValue)->required();
    keySet->callback([&] {
        action = [&](Store& s) {
            // A key is addressed by project and platform together, here and in the removal, so
            // there is no key id to print or to ask for.
            auto why = SetMediationKeyChecked(s, keyProject, ValueIn(NameSet::Platform, keyPlatform), keyValue);
            return why.empty() ? 0 : Fail(why);
        };
    });
    auto* keyRemove = leaf(key, "remove", "Remove a platform's key");
    keyRemove->add_option("--project", keyProject)->required();
    keyRemove->add_option("--platform", keyPlatform)->required()->check(NameIn(NameSet::Platform));
    keyRemove->callback([&] {
        action = [&](Store& s) {
            return s.RemoveMediationKey(keyProject, ValueIn(NameSet::Platform, keyPlatform)) ? 0 : Fail("no such key");
        };
    });
    auto* keyList = leaf(key, "list", "List a project's keys");
    keyList->add_option("--project", keyProject)->required();
    keyList->callback([&] {
        action = [&](Store& s) {
            for (const auto& k : s.MediationKeys(keyProject))
                std::cout << NameOf(NameSet::Platform, k.Platform) << "\t" << k.Key << "\n";
            return 0;
        };
    });

    // promo sentences
    auto* promo = admin->add_subcommand("promo", "Promo sentences of a game")->require_subcommand(1, 1);
    int promoProject = 0;
    std::int64_t promoId = 0;
    std::string promoText;
    auto* promoAdd = leaf(promo, "add", "Add a sentence");
    promoAdd->add_option("--project", promoProject)->required();
    promoAdd->add_option("--text", promoText)->required();
    promoAdd->callback([&] {
        action = [&](Store& s) {
            std::int64_t id = 0;
            if (auto why = AddPromoTextChecked(s, promoProject, promoText, id); !why.empty()) return Fail(why);
            // The id is printed because remove takes a sentence by its id alone, without the
            // project. The list command shows it again.
            std::cout << "promo sentence " << id << " added\n";
            return 0;
        };
    });
    auto* promoRemove = leaf(promo, "remove", "Remove a sentence by its id");
    promoRemove->add_option("--id", promoId)->required();
    promoRemove->callback([&] {
        action = [&](Store& s) { return s.RemovePromoText(promoId) ? 0 : Fail("no sentence " + std::to_string(promoId)); };
    });
    auto* promoList = leaf(promo, "list", "List a game's sentences");
    promoList->add_option("--project", promoProject)->required();
    promoList->callback([&] {
        action = [&](Store& s) {
            for (const auto& t : s.PromoTexts(promoProject))
                std::cout << t.Id << "\t" << t.Text << "\n";
            return 0;
        };
    });

    // house-ad files
    auto* file = admin->add_subcommand("file", "House-ad files")->require_subcommand(1, 1);
    int fileProject = 0;
    std::string fileKind, fileName, fileFrom;
    auto* fileAdd = leaf(file, "add", "Validate a local file and copy it into the ads root");
    fileAdd->add_option("--project", fileProject)->required();
    fileAdd->add_option("--kind", fileKind)->required()->check(CLI::IsMember({"icon", "interstitial", "video"}));
    // ExistingFile is tested during parsing, so a wrong path is refused before the database is
    // opened. The file's content is left to AddAdFileChecked.
    fileAdd->add_option("--from", fileFrom, "The local file")->required()->check(CLI::ExistingFile);
    fileAdd->add_option("--name", fileName, "Name on the server (default: the local file's name)");
    fileAdd->callback([&] {
        action = [&](Store& s) {
            // Tested here because --ads-root belongs to admin: marking it required there would
            // force it on commands that touch no files.
            if (adminAds.empty()) return Fail("file add needs --ads-root");
            // Without --name, the last part of the local path is used: "art/new/icon.png" becomes
            // "icon.png".
            const std::string name = fileName.empty() ? std::filesystem::path(fileFrom).filename().string() : fileName;
            // The dereference relies on the --kind check above. A new kind has to be known to
            // AdKindOf before it is added to that list, or this would read an empty optional.
            auto why = AddAdFileChecked(s, adminAds, fileProject, *AdKindOf(fileKind), name, fileFrom);
            if (!why.empty()) return Fail(why);
            std::cout << "file " << fileProject << "/" << name << " added\n";
            return 0;
        };
    });
    auto* fileRemove = leaf(file, "remove", "Remove a file (its name stays taken)");
    fileRemove->add_option("--project", fileProject)->required();
    fileRemove->add_option("--name", fileName)->required();
    fileRemove->callback([&] {
        action = [&](Store& s) {
            if (adminAds.empty()) return Fail("file remove needs --ads-root");
            auto why = RemoveAdFileChecked(s, adminAds, fileProject, fileName);
            return why.empty() ? 0 : Fail(why);
        };
    });
    auto* fileList = leaf(file, "list", "List a game's files");
    fileList->add_option("--project", fileProject)->required();
    fileList->callback([&] {
        action = [&](Store& s) {
            // Removed files are marked rather than skipped, which shows why a name that seems free
            // is still taken.
            for (const auto& f : s.AdFiles(fileProject))
                std::cout << f.Project << "/" << f.Name << "\t" << AdKindName(f.Kind) << "\t" << f.Size << " bytes"
                          << (f.Removed ? "\tremoved" : "") << "\n";
            return 0;
        };
    });

    // Parsing fills the variables and runs the chosen leaf's callback. The two help cases are
    // exceptions derived from ParseError, so they must be caught before it; otherwise asking for
    // help would end with 2 like a mistake.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called to print the error and the help. Its own return value is dropped so that
        // command-line mistakes share the code 2.
        app.exit(e);
        return 2;
    }

    try {
        if (*serve) {
            // Splits at the last colon because an IPv6 host contains colons itself: "[::1]:8080"
            // gives "[::1]" and "8080". The brackets are then taken off, leaving "::1", the form
            // that IsLoopback compares with.
            auto colon = listen.rfind(':');
            if (colon == std::string::npos) {
                std::cerr << "slapduel-server: --listen takes HOST:PORT\n";
                return 2;
            }
            serveOpts.Host = listen.substr(0, colon);
            if (serveOpts.Host.size() > 2 && serveOpts.Host.front() == '[' && serveOpts.Host.back() == ']')
                serveOpts.Host = serveOpts.Host.substr(1, serveOpts.Host.size() - 2);
            try {
                std::size_t used = 0;
                serveOpts.Port = std::stoi(listen.substr(colon + 1), &used);
                if (used != listen.size() - colon - 1 || serveOpts.Port < 0 || serveOpts.Port > 65535)
                    throw std::out_of_range("port");
            } catch (const std::exception&) {
                std::cerr << "slapduel-server: the port in --listen is 0 to 65535\n";
                return 2;
            }
            serveOpts.Region = region == "eea" ? RegionMode::Eea : region == "error" ? RegionMode::Error : RegionMode::Outside;
            // The command line wins, and the environment is read only when it gave no token or an
            // empty one. With neither, the token stays empty.
            if (serveOpts.AdminToken.empty())
                if (const char* env = std::getenv("SLAPDUEL_ADMIN_TOKEN")) serveOpts.AdminToken = env;
            // Blocks until the server stops, and its exit code is passed on unchanged.
            return Serve(serveOpts);
        }
        if (*demo) {
            auto store = OpenStore(demoDb, 1);
            std::error_code ec;
            // Makes the folder, with its parents, before SeedDemo copies files into it.
            std::filesystem::create_directories(demoAds, ec);
            auto why = SeedDemo(*store, demoAds, demoResources, std::cout);
            return why.empty() ? 0 : Fail(why);
        }
        // Only admin is left at this point. The store is opened after parsing has succeeded, so a
        // mistyped command does not create a new database file.
        auto store = OpenStore(adminDb, 1);
        // The leaf's callback has set the action by now. Calling an empty std::function would
        // throw, so that case returns 2 instead.
        return action ? action(*store) : 2;
    } catch (const std::exception& e) {
        // Reached when a database cannot be opened or a store call throws in demo or admin. Serve
        // reports a failed opening itself and returns 2.
        return Fail(e.what());
    }
}
