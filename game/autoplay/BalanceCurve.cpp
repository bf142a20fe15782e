/*
 * Measures how hard the game's levels are by letting autoplay bots play many separate runs.
 * RunCurve checks the options and the save, makes one task per skill and player index, and PlayAll
 * spreads the tasks over forked worker processes. A worker plays each task in PlayCurvePlayer on a
 * copy of the save and returns it as text through EncodePlayer; the parent decodes it into the
 * task's slot. Summarise reduces each skill's results to per-level figures for ToText and ToJson.
 * Engine, save and scratch folder are process-wide state, so one player is torn down before the
 * same process starts another.
 */
#include "game/autoplay/BalanceCurve.h"
#include "game/autoplay/ShownControls.h"

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/crypto/SecureRandom.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/storage/FileSystem.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/characters/LMC_StoreManager.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/shop/ShopManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace slapduel {
namespace {
using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::LMC_StoreManager;
using Halcyra::Loomcraft::SaveData;
using Halcyra::Loomcraft::SaveFileRead;

constexpr const char* GamePlayScene = "GamePlay";
constexpr const char* PlayButton = "MainMenu/PlayButton";
constexpr const char* Canvas = "LevelPanel/LevelCanvas/";
// Paired by index with NextButtons: PlayCurvePlayer looks for NextButtons[k] inside EndDialogs[k],
// so both arrays must keep the same order.
constexpr const char* EndDialogs[] = {"GameWinDialogue", "GameLooseDialogue"};
constexpr const char* NextButtons[] = {"NextButton", "RetryButton"};
// Game seconds a duel may last, and its end dialog may take, before the player counts as stalled.
constexpr double DuelLimit = 900.0;
// Also bounds how long Player::Answer waits for a store alert's button.
constexpr double DialogLimit = 60.0;
constexpr const char* Usage =
    "usage: slapduel --headless --balance N --curve LEVELS [--shopping none|greedy|all] [--jobs J] [--json FILE]\n";

// Looks the path up afresh on each call and treats an inactive object like a missing one, so
// callers test for null alone.
engine::GameObject* Shown(const std::string& path) {
    auto* object = engine::GameObject::FindByPath(path, false);
    return object && object->ActiveInHierarchy() ? object : nullptr;
}

// An object the player looks for every frame, by path: looked up again only once the one
// found has gone (a scene load destroys it and builds its successor), or while there is none.
// Each path names one object in the game, so this finds what a fresh look-up would.
class Lookout {
public:
    explicit Lookout(std::string path) : Path(std::move(path)) {}
    // A found object stays cached while it is hidden. Its active state is tested on each call, so
    // showing or hiding it is noticed without a new look-up.
    engine::GameObject* Shown() {
        auto* object = Found.Get();
        if (!object || object->IsDestroyed()) {
            object = engine::GameObject::FindByPath(Path);
            Found = object;
        }
        return object && object->ActiveInHierarchy() ? object : nullptr;
    }

private:
    std::string Path;
    engine::Handle<engine::GameObject> Found;
};

// Takes null so that the result of a look-up can be passed straight in. True means the button was
// really pressed; a missing, buttonless or non-interactable object gives false, which the buying
// loops use as their signal to stop.
bool Click(engine::GameObject* object) {
    if (!object) return false;
    auto* button = object->GetComponent<engine::Button>();
    if (!button || !button->Interactable) return false;
    button->Click();
    return true;
}

// Scrambles 64 bits so that neighbouring inputs such as 0 and 1 give unrelated outputs. Unsigned
// arithmetic wraps by definition, and each step can be undone (the multipliers are odd), so two
// different inputs cannot give the same output.
std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// The player's side of the game between two duels and during them: taps the menu's play
// control, waves the rating prompt away and answers the store's alerts.
class Player {
public:
    // Keeps references only: the engine, the options and the bot must outlive the player.
    Player(engine::Engine& eng, const CurveOptions& options, const AutoplayBot& bot)
        : Eng(eng), Options(options), Bot(bot) {}

    // One frame. `unseen`: in a duel the frame goes without physics, late updates and drawn
    // poses (see Engine::UnseenFrame): the numbers depend on none of them. The poses are
    // written before the updates whenever the bot looks under its aim marker.
    // Unseen frames in which nothing can happen are skipped first (Engine::SkipIdleFrames),
    // never one that would end past `mayReach`.
    void Frame(bool unseen = false, const std::function<bool(double)>& mayReach = {}) {
        // Until the bot has fighters, and whenever EveryFrame is set, even an unseen frame runs in
        // full, with no skipping.
        if (unseen && !Options.EveryFrame && Bot.HasFighters()) {
            // Asked once, so the choice to skip and the frame that follows agree. While the bot
            // needs poses, no frame is skipped.
            const bool poses = Bot.NeedsPoses();
            // The checks below run after every frame: a skipped one must leave them nothing to press.
            if (!poses && !Play.Shown() && !FindShown(Dialogs.Shown(), "NotNow"))
                Eng.SkipIdleFrames(MostSkipped, mayReach);
            Eng.UnseenFrame(poses);
        } else {
            Eng.Frame();
        }
        // Pressed after the frame, so a control that this frame brought up is answered at once.
        // With nothing shown, both calls do nothing.
        Click(Play.Shown());
        Click(FindShown(Dialogs.Shown(), "NotNow"));
    }

    // Runs frames until `done` or `limit` game seconds have passed; false on the limit.
    template <typename Done>
    bool FrameUntil(Done done, double limit, bool unseen = false) {
        // The limit counts game time from this call. `done` is tested before the clock, so a
        // condition met by the very frame that passes the limit still counts as success. A request
        // to quit also ends the wait with false.
        const double start = engine::Time::Now();
        // The same comparison as the loop's, so skipped frames cannot jump past the limit. With
        // start 100 and limit 60 it allows a frame ending at 160 and refuses one ending at 160.1.
        const std::function<bool(double)> inTime = [&](double now) { return !(now - start > limit); };
        while (!done()) {
            if (Eng.QuitRequested() || engine::Time::Now() - start > limit) return false;
            Frame(unseen, inTime);
        }
        return true;
    }

    // Buys by the policy until nothing more is affordable. `dialog` is the end dialog on show.
    void Shop(engine::GameObject& dialog, CurvePlayer& out) {
        // Upgrades come first, so store items are bought from whatever coins those leave. Greedy
        // stops after the upgrades; None returns without running a single frame.
        if (Options.Shopping == ShoppingPolicy::None) return;
        BuyUpgrades(dialog, out);
        if (Options.Shopping == ShoppingPolicy::All) BuyStoreItems(out);
    }

private:
    static SaveData& Save() { return SaveData::Record(); }

    // Buys as a person would: opens the shop from the dialog, presses its buttons and closes it
    // again. With nothing affordable it returns before the shop is opened, so no extra frame is
    // played.
    void BuyUpgrades(engine::GameObject& dialog, CurvePlayer& out) {
        auto upgradeWanted = [] {
            const auto& s = Save();
            return (s.PlayerHealthPurchaseCounter < SaveData::MaxPurchases && s.Coins >= s.HealthPrice) ||
                   (s.PlayerSlapPowerPurchaseCounter < SaveData::MaxPurchases && s.Coins >= s.SlapPowerPrice);
        };
        if (!upgradeWanted()) return;
        // The dialog's upgrade control opens the shop; the shop takes its prices on its first frame.
        if (!Click(FindShown(&dialog, "ShopButton"))) return;
        Frame();
        auto* shop = engine::World::Current().FindObjectOfType<ShopManager>();
        if (!shop) return;
        while (upgradeWanted()) {
            // Read again on each turn, because a purchase changes the coins and can change the
            // prices and counters.
            const auto& s = Save();
            const bool health = s.PlayerHealthPurchaseCounter < SaveData::MaxPurchases && s.Coins >= s.HealthPrice;
            const bool slap = s.PlayerSlapPowerPurchaseCounter < SaveData::MaxPurchases && s.Coins >= s.SlapPowerPrice;
            // The cheaper upgrade wins and a tie goes to health. With 400 coins, health at 200 and
            // slap power at 150, both are affordable, but 200 <= 150 is false, so slap power is
            // bought.
            const bool buyHealth = health && (!slap || s.HealthPrice <= s.SlapPowerPrice);
            const auto& button = buyHealth ? shop->healthBtn : shop->slapPowerBtn;
            // Copied as a number, because `s` refers to the live save, which the press below may
            // change.
            const int before = s.Coins;
            if (auto* b = button.Get(); !b || !Click(&b->Owner())) break;
            if (Save().Coins >= before) break; // the shop refused: do not ask again
            ++out.Purchases;
            // The cost is taken from the drop in coins, not from the price shown before the press.
            out.CoinsSpent += before - Save().Coins;
        }
        // The shop is closed and given a frame before the caller goes on to the store or to the
        // dialog's next button.
        Click(FindShown(&shop->Owner(), "CloseButton"));
        Frame();
    }

    // Each store item once, cheapest first, through the store's own prompt.
    void BuyStoreItems(CurvePlayer& out) {
        auto* store = LMC_StoreManager::Instance();
        if (!store) return;
        // Index of the cheapest item that is affordable and not yet tried, or -1. The strict
        // comparison keeps the first of equals: prices 50, 30, 30 give index 1.
        auto next = [&]() -> int {
            int best = -1;
            for (int i = 0; i < static_cast<int>(store->VirtualItems.size()); ++i) {
                const auto& item = store->VirtualItems[static_cast<std::size_t>(i)];
                // Bought lives as long as the player, so an item tried after one duel is not tried
                // again after a later one.
                if (Bought.count(item.Identifier) || !store->CurrencyCheck(item.Price, item.Currency)) continue;
                if (best < 0 || item.Price < store->VirtualItems[static_cast<std::size_t>(best)].Price) best = i;
            }
            return best;
        };
        if (next() < 0) return;
        // Reached only when something can be bought; otherwise the store stays closed and no frame
        // is spent.
        store->OpenStore(false);
        Frame();
        for (int id = next(); id >= 0; id = next()) {
            const auto& item = store->VirtualItems[static_cast<std::size_t>(id)];
            // Marked before the press, whatever comes of it. This is what ends the loop: an item
            // whose button is missing or refuses the press would otherwise be picked by next()
            // again and again.
            Bought.insert(item.Identifier);
            const int before = Save().Coins;
            auto* button = item.ItemButton.Get();
            if (!button || !Click(&button->Owner())) continue;
            // A purchase raises two alerts in turn, the question and then the confirmation. If
            // either fails to show within DialogLimit, buying stops, but the store is still closed
            // below.
            if (!Answer("Purchase") || !Answer("Ok")) break;
            // Only a purchase that lowers Coins enters the totals.
            if (Save().Coins < before) {
                ++out.Purchases;
                out.CoinsSpent += before - Save().Coins;
            }
        }
        // The instance is fetched anew because frames have run since the first look-up.
        if (auto* s = LMC_StoreManager::Instance()) s->CloseStore();
        Frame();
    }

    // Presses the alert button with this caption once it shows.
    bool Answer(const char* caption) {
        // The wait runs full frames, and the predicate leaves the button it found in `button`.
        // True means that the button showed up in time; the result of the press itself is not
        // passed on. The last frame lets the game react before the next alert is looked for.
        const std::string path = std::string("NativeDialogs/Alert/Panel/Buttons/") + caption;
        engine::GameObject* button = nullptr;
        if (!FrameUntil([&] { return (button = Shown(path)) != nullptr; }, DialogLimit)) return false;
        Click(button);
        Frame();
        return true;
    }

    // The most frames one call may skip, 1,048,576. The `mayReach` check can end the skipping
    // sooner.
    static constexpr int MostSkipped = 1 << 20;
    engine::Engine& Eng;
    const CurveOptions& Options;
    const AutoplayBot& Bot;
    std::set<std::string> Bought; // store items bought by this player
    Lookout Play{PlayButton}, Dialogs{"NativeDialogs"};
};

// Keeps four decimals for the report: 2/3 becomes 6666.67, rounds to 6667 and gives 0.6667.
double Round4(double value) { return std::round(value * 10000.0) / 10000.0; }

// The nearest-rank percentile of sorted values.
int Percentile(const std::vector<int>& sorted, double p) {
    // The list must not be empty, which Summarise checks first. For {1, 1, 2, 5}, p = 0.5 gives
    // rank 2 and the value 1, and p = 0.9 gives ceil(3.6) = 4 and the value 5. With an even count
    // the median is therefore the lower of the two middle values.
    const auto n = sorted.size();
    auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(n)));
    rank = std::clamp<std::size_t>(rank, 1, n);
    return sorted[rank - 1];
}

// Tests by really opening the file. Append mode without truncation leaves existing contents
// untouched, and `why` is filled only on failure.
bool WritableFile(const std::string& path, std::string& why) {
    // Must be noted before the open, which creates a missing file; only a file created by this
    // test is removed again.
    const bool existed = std::filesystem::exists(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (!existed) std::filesystem::remove(path);
    return true;
}

std::string ScratchRoot() {
    // Saves are written several times a duel: memory-backed storage keeps that cheap.
    std::error_code ec;
    // The directory must both exist and be writable for this process, otherwise the system's
    // temporary folder is used.
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path(ec).string();
}

// A single write may take only part of the bytes, so the loop drops what was taken and carries on.
// An interrupted call is repeated; any other error, or no progress, gives false.
bool WriteAllFd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// One player to be played. PlayAll hands workers a task's position in the list, so the list must
// be complete before the first fork: each worker reads its own inherited copy.
struct Task {
    BotSkill Skill;
    int Index;
    std::size_t Slot; // where its result goes
};

// False on an error and also when the channel ends before `size` bytes have come. ServeTasks takes
// that as the sign that there is no more work.
bool ReadAllFd(int fd, void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A worker process: plays the tasks it is handed, one at a time, until the channel closes.
// Each player gets an engine of its own and the game's tear-down afterwards, exactly as a
// process of its own would, but the process (its loaded code, its heap, the parsed art
// and controllers kept per process) serves the next player too. Each result goes back as
// "<task> <bytes>\n" followed by the encoded player.
[[noreturn]] void ServeTasks(const CurveGame& game, const std::vector<Task>& tasks, std::uint64_t seed,
                             const CurveOptions& options, int channel) {
    engine::Log::SetConsole(false);
    std::uint32_t id = 0;
    // Numbers travel as raw 32-bit values in native byte order, which works because both ends are
    // the same program on the same machine.
    while (ReadAllFd(channel, &id, sizeof id)) {
        // Distinct exit codes, 4 for a number outside the list and 3 for a result that could not
        // be sent. The parent puts the code in its message.
        if (id >= tasks.size()) std::_Exit(4);
        const Task& task = tasks[id];
        const std::string body = EncodePlayer(PlayCurvePlayer(game, task.Skill, task.Index, seed, options));
        if (!WriteAllFd(channel, std::to_string(id) + ' ' + std::to_string(body.size()) + '\n' + body))
            std::_Exit(3);
    }
    // Leaves without running the exit handlers and static destructors inherited from the parent by
    // the fork.
    std::_Exit(0);
}

// The parent's record of one child process, with Fd its own end of the channel. A worker has at
// most one task open: handOut sets Playing and the matching result clears it. At the end of the
// channel, a set Playing or leftover Input means the worker broke off.
struct Worker {
    pid_t Pid = -1;
    int Fd = -1;
    std::optional<std::uint32_t> Playing; // the task it was handed and has not answered yet
    std::string Input;                   // received, not yet taken apart
    bool Killed = false;                 // stopped here for an unreadable result
};

// Takes the first whole result out of `input`: the task's number and the encoded player.
// Nothing while the result is still incomplete; false when the bytes are not a result.
bool TakeResult(std::string& input, std::optional<std::pair<std::uint32_t, std::string>>& out) {
    out.reset();
    const auto eol = input.find('\n');
    // Without a line end the header may still be on its way, but not once 64 bytes are in: a
    // 32-bit number, a space and a 64-bit size take at most 10 + 1 + 20 = 31 characters.
    if (eol == std::string::npos) return input.size() < 64;
    std::istringstream head(input.substr(0, eol));
    std::uint32_t id = 0;
    std::size_t size = 0;
    // A size above 1 GiB is taken as garbage, so that the parent does not go on collecting bytes
    // for it.
    if (!(head >> id >> size) || size > (std::size_t{1} << 30)) return false;
    // The body is still incomplete, so `input` stays as it is for the next read. With "7 10" and a
    // line end, eol is 4; after 6 more bytes 11 - 4 - 1 = 6 is below 10, so it waits. At 10 bytes
    // the result is taken and 15 bytes are erased.
    if (input.size() - eol - 1 < size) return true;
    out.emplace(id, input.substr(eol + 1, size));
    input.erase(0, eol + 1 + size);
    return true;
}

// Plays every task in at most `jobs` worker processes, handing each worker the next task as
// soon as it answers the last. Results land in their slots whatever order they finish in,
// and a player's result depends only on its own task, so any `jobs` gives the same results.
bool PlayAll(const CurveGame& game, const std::vector<Task>& tasks, std::uint64_t seed, const CurveOptions& options,
             int jobs, std::vector<CurvePlayer>& results) {
    // A task that is never answered leaves a default CurvePlayer in its slot; the false return
    // tells the caller that the set is incomplete.
    results.assign(tasks.size(), {});
    // The system random source the game draws its analytics ids from sets itself up on first
    // use, which costs each worker process as much as a duel. Set up once here, it is
    // inherited, and each process only reseeds it (the library does that after a fork).
    (void)engine::SecureRandomHex(1);
    std::vector<Worker> workers;
    std::size_t next = 0;
    bool ok = true;
    // Clearing `ok` also stops handOut from giving out tasks, so after a failure the other workers
    // finish the player they are on and then leave.
    auto fail = [&ok](const std::string& why) {
        std::cerr << "slapduel: " << why << "\n";
        ok = false;
    };
    // The next task for this worker, or the end of its work.
    auto handOut = [&](Worker& w) {
        if (ok && next < tasks.size()) {
            const auto id = static_cast<std::uint32_t>(next);
            // A worker that is gone shows as the end of its channel, read below.
            if (::send(w.Fd, &id, sizeof id, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof id)) {
                // Recorded only after the whole number was sent, so a task that did not get
                // through stays next in line for another worker. Otherwise only the sending half
                // is shut down: the worker reads the end of its work, while anything it still
                // sends can be received.
                w.Playing = id;
                ++next;
                return;
            }
        }
        ::shutdown(w.Fd, SHUT_WR);
    };
    // Text still in the buffers would be copied into each child by the fork and could come out
    // more than once.
    std::fflush(stdout);
    std::fflush(stderr);
    // Each successful handOut moves `next` on, so no more workers are started than there are
    // tasks.
    for (int j = 0; j < jobs && next < tasks.size(); ++j) {
        int fds[2];
        // One two-way channel per worker: task numbers go down it and results come back.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            fail(std::string("cannot start a balance player: ") + std::strerror(errno));
            break;
        }
        // After the fork both processes hold both ends, and each closes the one it does not use.
        // If the parent kept fds[1], a worker's exit would not show as the end of its channel and
        // the loop below would wait forever.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // Drops the inherited parent ends of the earlier workers' channels. Held open here,
            // they would keep those workers from seeing their channels close if the parent died.
            for (const auto& w : workers) ::close(w.Fd);
            ServeTasks(game, tasks, seed, options, fds[1]);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            fail(std::string("cannot start a balance player: ") + std::strerror(errno));
            // Only the starting stops here. Workers already running are still served and waited
            // for below.
            break;
        }
        // Stored before handOut is called, because handOut notes the task in the worker's own
        // record.
        workers.push_back({pid, fds[0], std::nullopt, {}, false});
        handOut(workers.back());
    }
    bool abandoned = false; // the workers were stopped here
    while (!workers.empty()) {
        std::vector<pollfd> polls;
        // Rebuilt on each round in the order of `workers`, so that polls[i] belongs to workers[i].
        for (const auto& w : workers) polls.push_back({w.Fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            fail(std::string("waiting for balance players failed: ") + std::strerror(errno));
            // Without poll the parent cannot tell who is ready, so all workers are stopped. With
            // `abandoned` set, the pass below skips reading and goes straight to closing and
            // reaping each one.
            for (const auto& w : workers) ::kill(w.Pid, SIGKILL);
            abandoned = true;
        }
        // Runs backwards because finished workers are erased on the way: an erase moves only
        // entries already visited, so the remaining indices still match `polls`.
        for (std::size_t i = workers.size(); i-- > 0;) {
            if (!abandoned && !(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = workers[i];
            char buffer[65536];
            const ssize_t n = abandoned ? 0 : ::read(w.Fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                w.Input.append(buffer, static_cast<std::size_t>(n));
                std::optional<std::pair<std::uint32_t, std::string>> result;
                bool readable = TakeResult(w.Input, result);
                while (readable && result) {
                    auto decoded = DecodePlayer(result->second);
                    // The answer must be for the task this worker holds; an empty Playing never
                    // equals a number, so an unasked result is refused too. The check also keeps
                    // the index into `tasks` below in range.
                    if (!decoded || w.Playing != result->first) {
                        readable = false;
                        break;
                    }
                    results[tasks[result->first].Slot] = std::move(*decoded);
                    w.Playing.reset();
                    // Handed out as soon as the result is stored, so a worker does not sit idle
                    // until the next poll.
                    handOut(w);
                    readable = TakeResult(w.Input, result);
                }
                // The worker goes on. An unreadable result falls through instead and is ended like
                // a closed channel.
                if (readable) continue;
                fail("a balance player's process sent a result that cannot be read");
                ::kill(w.Pid, SIGKILL);
                // Keeps the SIGKILL sent here from being reported as a second failure.
                w.Killed = true;
            }
            // The end of the channel: the worker has finished, or failed.
            ::close(w.Fd);
            int status = 0;
            // Collects the child so that it does not stay behind as a zombie; only an interrupted
            // wait is repeated.
            while (::waitpid(w.Pid, &status, 0) < 0 && errno == EINTR) {
            }
            // A worker ended well only if it owes no result, left no partial bytes and exited by
            // itself with code 0. Anything else fails the whole run, with the most specific
            // message that applies.
            if (w.Playing || !w.Input.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                if (abandoned || w.Killed) {
                    // stopped here, and said why
                } else if (WIFSIGNALED(status)) {
                    fail("a balance player's process was killed by signal " + std::to_string(WTERMSIG(status)));
                } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                    fail("a balance player's process stopped with exit code " + std::to_string(WEXITSTATUS(status)));
                } else {
                    fail("a balance player's process stopped before its player's result");
                }
            }
            workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return ok;
}

} // namespace

// Accepts only these exact lower-case words, the same ones ToString gives back; anything else is
// left for the caller to handle as nullopt.
std::optional<ShoppingPolicy> ParseShoppingPolicy(std::string_view text) {
    if (text == "none") return ShoppingPolicy::None;
    if (text == "greedy") return ShoppingPolicy::Greedy;
    if (text == "all") return ShoppingPolicy::All;
    return std::nullopt;
}

std::string_view ToString(ShoppingPolicy policy) {
    switch (policy) {
    case ShoppingPolicy::None: return "none";
    case ShoppingPolicy::Greedy: return "greedy";
    default: return "all";
    }
}

// Mixes after each field rather than combining them all at once: with a plain XOR, skill value 1
// with index 0 would collide with skill value 0 and index 1. `stream` separates uses within one
// player: 0 seeds the engine, 1 the bot.
std::uint64_t PlayerSeed(std::uint64_t seed, BotSkill skill, int index, int stream) {
    std::uint64_t h = SplitMix(seed);
    h = SplitMix(h ^ static_cast<std::uint64_t>(skill));
    h = SplitMix(h ^ static_cast<std::uint64_t>(index));
    return SplitMix(h ^ static_cast<std::uint64_t>(stream));
}

// Plays one run from start to tear-down. A set Problem means that the player could not begin;
// Stalled means that it got stuck on the way, and the duels finished until then are kept.
CurvePlayer PlayCurvePlayer(const CurveGame& game, BotSkill skill, int index, std::uint64_t seed,
                            const CurveOptions& options) {
    CurvePlayer out;
    // A scratch data directory holding a copy of the save: the game saves as it plays.
    std::string dir = ScratchRoot() + "/slapduel-balance-XXXXXX";
    // mkdtemp replaces the X's in place, so from here on `dir` holds the real, unique folder name.
    if (!::mkdtemp(dir.data())) {
        out.Problem = std::string("no scratch directory: ") + std::strerror(errno);
        return out;
    }
    // The folder is this player's alone and is thrown away after it: its saves need not
    // survive a crash, so they are written without syncs.
    engine::FileSystem::SetScratchFolder(dir);
    // A destructor does this so that the early returns below clean up as well. The engine lives in
    // an inner scope and is gone before the folder is removed, so saves made during its shutdown
    // still have a place to go.
    struct Cleanup {
        std::string Dir;
        ~Cleanup() {
            engine::FileSystem::SetScratchFolder({});
            std::error_code ec;
            // The error_code form does not throw on file system errors, which matters in a
            // destructor; a folder that cannot be removed is left without a message.
            std::filesystem::remove_all(Dir, ec);
        }
    } cleanup{dir};
    // Empty bytes mean that RunCurve found no intact save to copy; the game then starts without a
    // save file.
    if (!game.SaveBytes.empty())
        if (auto w = engine::FileSystem::WriteAtomic(dir + "/SavedGame.json", game.SaveBytes); !w) {
            out.Problem = "the save's copy could not be written: " + w.Error();
            return out;
        }

    // A copy, so the caller's settings stay as they are. The script and the record file are
    // dropped: the bot does the playing, and players running side by side do not share an output
    // file.
    engine::EngineConfig config = *game.Config;
    config.DataDir = dir;
    config.Headless = true;
    config.Script.clear();
    config.RecordFile.clear();
    config.QuitAfter = -1;
    config.Seed = PlayerSeed(seed, skill, index, 0);
    {
        engine::Engine eng(config);
        game.SetUp(eng);
        // The holder must survive the scene loads between duels, or the bot would be lost with its
        // random state and its callback.
        auto* holder = engine::GameObject::Create("BalancePlayer");
        engine::GameObject::DontDestroyOnLoad(holder);
        auto& bot = holder->AddComponent<AutoplayBot>();
        bot.Skill = skill;
        bot.Seed(PlayerSeed(seed, skill, index, 1));
        DuelReport last;
        bool duelOver = false;
        // Only notes the report and raises the flag. Everything that follows from a finished duel
        // is done by the loop below, between frames.
        bot.OnDuelEnd = [&](const DuelReport& r) {
            last = r;
            duelOver = true;
        };
        Player player(eng, options, bot);
        Lookout endDialogs[] = {Lookout(std::string(Canvas) + EndDialogs[0]), Lookout(std::string(Canvas) + EndDialogs[1])};
        if (!eng.Services.Scenes.LoadSceneNow(GamePlayScene)) {
            out.Problem = "the gameplay scene could not be loaded";
        } else {
            int startLevel = 0, cleared = 0;
            const int cap = MaxDuels(options.Levels);
            while (static_cast<int>(out.Duels.size()) < cap && cleared < options.Levels) {
                int level = 0;
                // The level number stays put until the duel is decided.
                const bool decided = player.FrameUntil(
                    [&] {
                        // Copied before each frame and no longer once the duel is over, so `level`
                        // keeps the number from before the win could raise it.
                        if (!duelOver && SaveData::Instance) level = SaveData::Instance->Level;
                        return duelOver;
                    },
                    DuelLimit, true);
                engine::GameObject* dialog = nullptr;
                engine::GameObject* next = nullptr;
                // Skipped when the duel ran into its limit. Otherwise it waits for a dialog
                // together with its button: a dialog whose button is not on show yet keeps the
                // wait going.
                const bool shown = decided && player.FrameUntil(
                                                  [&] {
                                                      for (int k = 0; k < 2; ++k)
                                                          if (auto* d = endDialogs[k].Shown()) {
                                                              dialog = d;
                                                              next = FindShown(d, NextButtons[k]);
                                                              if (next) return true;
                                                          }
                                                      return false;
                                                  },
                                                  DialogLimit, true);
                // A duel whose dialog never became usable is not recorded, even if the bot
                // reported its end.
                if (!shown) {
                    out.Stalled = true;
                    break;
                }
                // Zero stands for not yet set. The first duel's level becomes level 1 of the
                // curve: with a start at 7, a duel on level 9 is stored as 9 - 7 + 1 = 3.
                if (startLevel == 0) startLevel = level;
                const int after = SaveData::Record().Level;
                // A win alone does not clear a level; the saved number must also have risen. A win
                // on 5 that leaves 5 in the save counts as won but not cleared.
                const bool levelCleared = last.Won && after > level;
                out.Duels.push_back({level - startLevel + 1, last.Won, levelCleared, last.PlayerSlaps,
                                     last.OpponentSlaps, last.Seconds});
                if (levelCleared) ++cleared;
                // Lowered before any further frame runs, so that the next wait sees only the next
                // duel's end.
                duelOver = false;
                // Leaves before shopping, since a purchase with no duel to follow would only
                // inflate the totals.
                if (static_cast<int>(out.Duels.size()) >= cap || cleared >= options.Levels) break;
                player.Shop(*dialog, out);
                if (!Click(next)) {
                    out.Stalled = true;
                    break;
                }
            }
        }
    }
    // Runs after the engine's scope has closed, also when the scene did not load or the player
    // stalled. The early returns above come before SetUp and so need no tear-down.
    if (game.TearDown) game.TearDown();
    return out;
}

// Expects the players of a single skill and `levels` of at least 1. Duel levels count from 1
// relative to the start, and `startLevel` turns them back into the game's own numbers.
CurveSkill Summarise(BotSkill skill, const std::vector<CurvePlayer>& players, int levels, int startLevel) {
    CurveSkill s;
    s.Skill = skill;
    struct Tally {
        std::vector<int> Needed;
        int Reached = 0, Duels = 0, Wins = 0;
        long long PlayerSlaps = 0, OpponentSlaps = 0;
        double Seconds = 0;
    };
    std::vector<Tally> tally(static_cast<std::size_t>(levels));
    for (const auto& p : players) {
        s.Purchases += p.Purchases;
        s.CoinsSpent += p.CoinsSpent;
        if (p.Stalled) ++s.Stalled;
        // This player's duels so far on each level, which at the moment of clearing is the number
        // it needed. Two losses and then a clearing win on level 2 add 1 to Reached, 3 to Duels
        // and the entry 3 to Needed.
        std::vector<int> playedAt(static_cast<std::size_t>(levels), 0);
        int cleared = 0;
        for (const auto& d : p.Duels) {
            ++s.Duels;
            if (d.Won) ++s.Wins;
            // A duel outside the requested levels counts in the skill's totals above but in no
            // level's figures.
            if (d.Level < 1 || d.Level > levels) continue;
            auto& t = tally[static_cast<std::size_t>(d.Level - 1)];
            auto& played = playedAt[static_cast<std::size_t>(d.Level - 1)];
            if (played++ == 0) ++t.Reached;
            ++t.Duels;
            if (d.Won) ++t.Wins;
            t.PlayerSlaps += d.PlayerSlaps;
            t.OpponentSlaps += d.OpponentSlaps;
            t.Seconds += d.Seconds;
            if (d.Cleared) {
                t.Needed.push_back(played);
                ++cleared;
            }
        }
        // Stuck and stalled exclude each other: stuck players used up their duels without clearing
        // all levels, stalled ones broke off.
        if (cleared < levels && !p.Stalled) ++s.Stuck;
    }
    for (int l = 0; l < levels; ++l) {
        auto& t = tally[static_cast<std::size_t>(l)];
        CurveLevel level;
        level.Level = l + 1;
        level.GameLevel = startLevel + l;
        level.Reached = t.Reached;
        level.Cleared = static_cast<int>(t.Needed.size());
        std::sort(t.Needed.begin(), t.Needed.end());
        // A level nobody cleared leaves the three figures unset, which ToJson writes as null and
        // ToText as a dash.
        if (!t.Needed.empty()) {
            level.MedianDuels = Percentile(t.Needed, 0.5);
            level.P90Duels = Percentile(t.Needed, 0.9);
            level.MaxDuelsNeeded = t.Needed.back();
        }
        level.Duels = t.Duels;
        level.Wins = t.Wins;
        // A level nobody played keeps its default averages, which avoids a division by zero.
        if (t.Duels > 0) {
            const double n = t.Duels;
            level.WinRate = Round4(t.Wins / n);
            level.SlapsPerDuel = Round4(static_cast<double>(t.PlayerSlaps + t.OpponentSlaps) / n);
            level.PlayerSlapsPerDuel = Round4(static_cast<double>(t.PlayerSlaps) / n);
            level.OpponentSlapsPerDuel = Round4(static_cast<double>(t.OpponentSlaps) / n);
            level.DuelSeconds = Round4(t.Seconds / n);
        }
        s.Levels.push_back(level);
    }
    return s;
}

std::string ToJson(const CurveReport& report) {
    using Json = nlohmann::ordered_json;
    // ordered_json keeps keys in the order they are added, so the order of the statements here is
    // the order in the file.
    auto optional = [](const std::optional<int>& v) { return v ? Json(*v) : Json(nullptr); };
    Json root;
    root["seed"] = report.Seed;
    root["playersPerSkill"] = report.Players;
    root["levels"] = report.Levels;
    root["shopping"] = std::string(ToString(report.Shopping));
    root["duelCap"] = report.DuelCap;
    root["start"] = {{"level", report.Start.Level},
                     {"subLevel", report.Start.SubLevel},
                     {"coins", report.Start.Coins},
                     {"playerHealth", report.Start.PlayerHealth},
                     {"slapPower", report.Start.SlapPower},
                     {"aiHealth", Round4(report.Start.AiHealth)},
                     {"aiSlapPower", Round4(report.Start.AiSlapPower)}};
    Json skills = Json::array();
    for (const auto& s : report.Skills) {
        // neverReached and neverCleared are worked out here from the number of players per skill,
        // so they also include players that stalled.
        Json levels = Json::array();
        for (const auto& l : s.Levels)
            levels.push_back({{"level", l.Level},
                              {"gameLevel", l.GameLevel},
                              {"reached", l.Reached},
                              {"cleared", l.Cleared},
                              {"neverReached", report.Players - l.Reached},
                              {"neverCleared", report.Players - l.Cleared},
                              {"duelsNeededMedian", optional(l.MedianDuels)},
                              {"duelsNeededP90", optional(l.P90Duels)},
                              {"duelsNeededMax", optional(l.MaxDuelsNeeded)},
                              {"duels", l.Duels},
                              {"wins", l.Wins},
                              {"winRate", l.WinRate},
                              {"slapsPerDuel", l.SlapsPerDuel},
                              {"playerSlapsPerDuel", l.PlayerSlapsPerDuel},
                              {"opponentSlapsPerDuel", l.OpponentSlapsPerDuel},
                              {"duelSeconds", l.DuelSeconds}});
        skills.push_back({{"skill", std::string(ToString(s.Skill))},
                          {"duels", s.Duels},
                          {"wins", s.Wins},
                          {"stuck", s.Stuck},
                          {"stalled", s.Stalled},
                          {"purchases", s.Purchases},
                          {"coinsSpent", s.CoinsSpent},
                          {"levels", std::move(levels)}});
    }
    root["skills"] = std::move(skills);
    return root.dump(4) + "\n";
}

std::string ToText(const CurveReport& report) {
    std::ostringstream out;
    char line[256];
    // snprintf cuts a line that would not fit the buffer instead of writing past it. The temporary
    // strings behind c_str() live until the call has returned.
    std::snprintf(line, sizeof line,
                  "balance curve  %d players per skill  %d levels from level %d  shopping %s  seed %llu  cap %d duels\n",
                  report.Players, report.Levels, report.Start.Level, std::string(ToString(report.Shopping)).c_str(),
                  static_cast<unsigned long long>(report.Seed), report.DuelCap);
    out << line;
    auto duels = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string("-"); };
    // Stalled players are not mentioned in this text; their number appears only in ToJson.
    for (const auto& s : report.Skills) {
        std::snprintf(line, sizeof line, "%s  %d duels, %d won, %d stuck at the cap, %d purchases for %d coins\n",
                      std::string(ToString(s.Skill)).c_str(), s.Duels, s.Wins, s.Stuck, s.Purchases, s.CoinsSpent);
        out << line;
        std::snprintf(line, sizeof line, "  %5s  %7s  %7s  %6s  %6s  %8s  %10s  %11s\n", "level", "reached", "cleared",
                      "median", "p90", "win rate", "slaps/duel", "duel length");
        out << line;
        for (const auto& l : s.Levels) {
            // Shows the game's own level number, not the one relative to the start. The win rate
            // is stored as a fraction, so 0.6667 is printed as 66.7%.
            std::snprintf(line, sizeof line, "  %5d  %7d  %7d  %6s  %6s  %7.1f%%  %10.2f  %10.1fs\n", l.GameLevel,
                          l.Reached, l.Cleared, duels(l.MedianDuels).c_str(), duels(l.P90Duels).c_str(),
                          100.0 * l.WinRate, l.SlapsPerDuel, l.DuelSeconds);
            out << line;
        }
    }
    return out.str();
}

// Writes the fields in exactly the order DecodePlayer reads them. Two purchases for 300 coins, no
// stall and one cleared duel give "player 2 300 0 1 1 1 1 5 3 12.5 problem": after the count of 1
// come level, won, cleared, both slap counts and the seconds.
std::string EncodePlayer(const CurvePlayer& player) {
    std::ostringstream out;
    // With 17 significant digits a double survives the trip through text unchanged, so the
    // averages do not suffer from the transfer.
    out.precision(17);
    out << "player " << player.Purchases << ' ' << player.CoinsSpent << ' ' << (player.Stalled ? 1 : 0) << ' '
        << player.Duels.size();
    for (const auto& d : player.Duels)
        out << ' ' << d.Level << ' ' << (d.Won ? 1 : 0) << ' ' << (d.Cleared ? 1 : 0) << ' ' << d.PlayerSlaps << ' '
            << d.OpponentSlaps << ' ' << d.Seconds;
    // Comes last because it may contain spaces: it is read back as the rest of the line, up to the
    // first line end.
    out << " problem " << player.Problem << '\n';
    return out.str();
}

// Any missing field or wrong tag gives nullopt, never a half-filled player; PlayAll then stops the
// worker that sent it.
std::optional<CurvePlayer> DecodePlayer(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string tag;
    CurvePlayer p;
    int stalled = 0;
    std::size_t count = 0;
    if (!(in >> tag >> p.Purchases >> p.CoinsSpent >> stalled >> count) || tag != "player") return std::nullopt;
    // Bounds the loop before a damaged count can drive it.
    if (count > 1'000'000) return std::nullopt;
    p.Stalled = stalled != 0;
    for (std::size_t i = 0; i < count; ++i) {
        CurveDuel d;
        int won = 0, cleared = 0;
        if (!(in >> d.Level >> won >> cleared >> d.PlayerSlaps >> d.OpponentSlaps >> d.Seconds)) return std::nullopt;
        d.Won = won != 0;
        d.Cleared = cleared != 0;
        p.Duels.push_back(d);
    }
    if (!(in >> tag) || tag != "problem") return std::nullopt;
    std::getline(in, p.Problem);
    // Removes just the one separator that EncodePlayer puts after the tag; further leading spaces
    // belong to the message.
    if (!p.Problem.empty() && p.Problem.front() == ' ') p.Problem.erase(0, 1);
    return p;
}

// Returns 0 when the curve was played and written, 1 when playing or writing failed, and 2 when
// the options or the save were refused before any duel.
int RunCurve(const engine::EngineConfig& config, const CurveOptions& options,
             const std::function<void(engine::Engine&)>& setUp, const std::function<void()>& tearDown) {
    auto refuse = [](const std::string& why) {
        std::cerr << "slapduel: " << why << "\n" << Usage;
        return 2;
    };
    if (options.Players <= 0) return refuse("--balance needs a positive number of players");
    if (options.Levels <= 0) return refuse("--curve needs a positive number of levels");
    if (options.Jobs < 0 || options.Jobs > MaxJobs)
        return refuse("--jobs takes 1 to " + std::to_string(MaxJobs) + " processes");
    // Tested now so that a bad path is refused at once and not after all the duels have been
    // played.
    if (std::string why; !options.JsonFile.empty() && !WritableFile(options.JsonFile, why))
        return refuse("--json " + options.JsonFile + " cannot be written: " + why);

    // The save as it is, checked the way the game checks it; one the game could not use is
    // refused here rather than played from a fresh start.
    CurveGame game;
    game.Config = &config;
    game.SetUp = setUp;
    game.TearDown = tearDown;
    const std::string savePath = engine::FileSystem::Join(config.DataDir, "SavedGame.json");
    auto read = LMC_SaveSystem::ReadRecord(savePath);
    if (read.Result == SaveFileRead::Outcome::Unreadable || read.Result == SaveFileRead::Outcome::Rejected) {
        std::cerr << "slapduel: the save " << savePath << " cannot be used ("
                  << (read.Problem.empty() ? "its digest does not match" : read.Problem)
                  << "); it is left as it is and no curve is played\n";
        return 2;
    }
    if (read.Result == SaveFileRead::Outcome::Intact) {
        // The raw bytes are handed on, not the parsed record, so each player starts from an exact
        // copy of the file.
        auto bytes = engine::FileSystem::ReadAll(savePath);
        if (!bytes) {
            std::cerr << "slapduel: the save " << savePath << " cannot be read (" << bytes.Error() << ")\n";
            return 2;
        }
        game.SaveBytes = std::move(*bytes);
    }
    // Gives the starting values for the report, also when there was no save to copy, so it relies
    // on ReadRecord supplying a record for each outcome not refused above.
    const SaveData& save = *read.Record;

    CurveReport report;
    report.Seed = config.Seed;
    report.Players = options.Players;
    report.Levels = options.Levels;
    // The same function that PlayCurvePlayer takes its cap from, so the report names the limit
    // that was really applied.
    report.DuelCap = MaxDuels(options.Levels);
    report.Shopping = options.Shopping;
    report.Start = {save.Level, save.SubLevel, save.Coins, save.PlayerHealth, save.SlapPower, save.AiHealth, save.AiSlapPower};

    // All players of one skill stand together, and each Slot is the task's own position. With 3
    // players per skill the second skill fills slots 3 to 5, and the grouping of results below
    // depends on this.
    std::vector<Task> tasks;
    for (auto skill : options.Skills)
        for (int i = 0; i < options.Players; ++i) tasks.push_back({skill, i, tasks.size()});
    // Zero jobs means one per hardware thread; hardware_concurrency may return 0 when it cannot
    // tell, so at least 1 is used. The next line keeps the count from exceeding the tasks.
    int jobs = options.Jobs > 0 ? options.Jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    jobs = std::min<int>(jobs, static_cast<int>(tasks.size()));

    std::vector<CurvePlayer> results;
    const bool ok = PlayAll(game, tasks, config.Seed, options, jobs, results);
    // Looked at before `ok`, because a worker that returns a Problem still ends normally. The
    // first one found is reported and no curve is printed.
    for (const auto& r : results)
        if (!r.Problem.empty()) {
            std::cerr << "slapduel: a balance player could not play: " << r.Problem << "\n";
            return 1;
        }
    if (!ok) return 1;

    std::size_t at = 0;
    for (auto skill : options.Skills) {
        // Cuts out the next block of Players results, matching the order in which the tasks were
        // made.
        std::vector<CurvePlayer> mine(results.begin() + static_cast<std::ptrdiff_t>(at),
                                      results.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(options.Players)));
        at += static_cast<std::size_t>(options.Players);
        report.Skills.push_back(Summarise(skill, mine, options.Levels, save.Level));
    }
    // Printed before the JSON file is written, so the figures are on show even if that write
    // fails.
    std::cout << ToText(report);
    if (!options.JsonFile.empty()) {
        if (auto w = engine::FileSystem::WriteAtomic(options.JsonFile, ToJson(report)); !w) {
            std::cerr << "slapduel: --json " << options.JsonFile << " could not be written: " << w.Error() << "\n";
            return 1;
        }
        std::cout << "balance curve written to " << options.JsonFile << "\n";
    }
    return 0;
}

} // namespace slapduel
