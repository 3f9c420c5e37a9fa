/*
 * Builds the board around the player, runs the climb as a routine and decides when the board may
 * be left. StartLeaderboard stops an older climb, sets ranks and scores and hands the score list
 * to StartClimb; ClimbStep then works through its phases, and a step either scrolls the rows with
 * ScrollRows or lifts the player one slot. leaderboardItems stays in slot order, so its index k
 * pairs with leaderboardItemData[k]. _isFinished gates the continue button, and FinishLeaderboard
 * runs OnComplete and hides the panel. Rows are indexed on the strength of HasBoard, which
 * StartLeaderboard and the free scroll test first.
 */
#include "game/competition/LeaderboardPanel.h"

#include "game/competition/LeaderboardScores.h"
#include "game/competition/LeagueUpPanel.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <memory>

namespace Game {

namespace {

// A rectangle that was loaded but never laid out takes its anchored position from content at its
// first read, over a place set in code: settle it (and its parents) before placing by code.
void Settle(Engine::SceneObject& object) {
    if (auto* rect = object.GetComponent<Engine::UI::RectTransform>()) rect->ApplyChain();
}

} // namespace

void LeaderboardItemData::Reflect(Engine::TypeBuilder<LeaderboardItemData>& t) {
    t.Field("index", &LeaderboardItemData::index).Field("position", &LeaderboardItemData::position);
}

void LeaderboardPanel::Reflect(Engine::TypeBuilder<LeaderboardPanel>& t) {
    t.Base<UIPanel>()
        .Field("playerRankSystem", &LeaderboardPanel::playerRankSystem)
        .Field("leagueUpPanel", &LeaderboardPanel::leagueUpPanel)
        .Field("content", &LeaderboardPanel::content)
        .Field("player", &LeaderboardPanel::player)
        .Field("leaderboardItems", &LeaderboardPanel::leaderboardItems)
        .Field("leaderboardItemData", &LeaderboardPanel::leaderboardItemData)
        .Field("continueButton", &LeaderboardPanel::continueButton)
        .Field("showButton", &LeaderboardPanel::showButton)
        .Field("closeButton", &LeaderboardPanel::closeButton)
        .Field("customizationButton", &LeaderboardPanel::customizationButton)
        .Field("customizationPanel", &LeaderboardPanel::customizationPanel)
        .Field("playerIndex", &LeaderboardPanel::playerIndex);
}

// ---------------------------------------------------------------- lifecycle

void LeaderboardPanel::OnCreate() {
    const std::string where = GetObject().Path() + ": LeaderboardPanel";
    if (continueButton) {
        // Clicks do nothing until _isFinished is set, so this button cannot end the board in
        // mid-climb. The handler is registered under `this`, the key OnDestroy removes it by.
        continueButton->onClick.Add(this, [this] {
            if (_isFinished) FinishLeaderboard();
        });
        ExtensionMethod::PlayButtonClickSound(*continueButton);
    }
    _defaultPlayerIndex = playerIndex;
    if (Rows() < 3) Engine::Log::Error(where + " needs at least 3 rows, has " + std::to_string(Rows()));
    if (!player) Engine::Log::Error(where + ".player is not set");
    if (!content) Engine::Log::Error(where + ".content is not set");
    if (Rows() >= 3 && leaderboardItemData.size() != leaderboardItems.size()) {
        Engine::Log::Error(where + " has " + std::to_string(leaderboardItemData.size()) + " slots for " +
                           std::to_string(Rows()) + " rows; the slots are taken from the rows' places");
        GetPositions();
    }
    if (HasBoard()) {
        // The index is used to reach a row, so it must lie in the list: with 5 rows, 7 becomes 4.
        // The default is copied again to match.
        playerIndex = std::clamp(playerIndex, 0, Rows() - 1);
        _defaultPlayerIndex = playerIndex;
        MakePlaceholderBoard();
    }
    if (showButton) {
        showButton->onClick.Add(this, [this] { ViewBoard(); });
        ExtensionMethod::PlayButtonClickSound(*showButton);
    }
    if (customizationButton)
        customizationButton->onClick.Add(this, [this] {
            if (customizationPanel) customizationPanel->SetActive(true);
        });
}

// Puts the player on its slot and then hides the panel until something shows it. The league-up
// screen's hiding finishes the board, which is the way out at rank 1, where CheckRank leaves
// _isFinished false.
void LeaderboardPanel::OnStart() {
    if (HasBoard()) SetPlayerPosition(playerIndex);
    GetObject().SetActive(false);
    if (leagueUpPanel) {
        leagueUpPanel->OnPanelHidden.Add(this, [this] { FinishLeaderboard(); });
        // Kept apart from the public field, so that OnDestroy unsubscribes from the same panel
        // even if leagueUpPanel has been changed since.
        _subscribedLeagueUp = leagueUpPanel;
    }
}

void LeaderboardPanel::OnDestroy() {
    if (continueButton) continueButton->onClick.Remove(this);
    if (showButton) showButton->onClick.Remove(this);
    if (customizationButton) customizationButton->onClick.Remove(this);
    if (_subscribedLeagueUp) _subscribedLeagueUp->OnPanelHidden.Remove(this);
}

void LeaderboardPanel::OnShowPanel() {
    UIPanel::OnShowPanel();
    if (closeButton) closeButton->SetActive(false);
    // Only the first showing builds the board here; later ones keep the rows as they were left.
    // Without a rank system it shows rank 1 and the default score.
    if (!_isInit) {
        _isInit = true;
        int32_t rank = 1, score = PlayerRankSystem::DefaultScore;
        if (playerRankSystem) {
            playerRankSystem->Init();
            rank = playerRankSystem->StoredRank();
            score = PlayerRankSystem::StoredScore();
        }
        CreateLeaderboard(rank, score);
    }
}

void LeaderboardPanel::ViewBoard() {
    OnShowPanel();
    // A board left at first place shows rank 1 while the stored rank went back to the start:
    // show where the player stands now.
    if (playerRankSystem && player && player->rank != playerRankSystem->StoredRank())
        CreateLeaderboard(playerRankSystem->StoredRank(), PlayerRankSystem::StoredScore());
    // Must come after the rebuild above: CreateLeaderboard goes through StartLeaderboard, which
    // hides the close button and clears _isFinished, and the viewed board could then not be left
    // at once.
    if (closeButton) closeButton->SetActive(true);
    _isFinished = true;
    OnBoardViewed.Invoke();
}

void LeaderboardPanel::FinishLeaderboard() {
    _isFinished = false;
    // The completion is moved out and the member cleared before the call. A callback that starts a
    // new climb can then store its own completion without it being wiped here, and the old one
    // cannot run twice.
    std::function<void()> complete = std::move(OnComplete);
    OnComplete = nullptr;
    if (complete) complete();
    GetObject().SetActive(false);
}

bool LeaderboardPanel::Leave() {
    // A shown league-up screen takes precedence: the board's own button is not tried behind it,
    // and false means that screen cannot be continued yet.
    if (leagueUpPanel && leagueUpPanel->IsShown()) {
        if (!leagueUpPanel->CanContinue()) return false;
        leagueUpPanel->continueButton->Press();
        return true;
    }
    if (!_isFinished || !continueButton || !GetObject().ActiveInHierarchy()) return false;
    continueButton->Press();
    return true;
}

// ---------------------------------------------------------------- building

bool LeaderboardPanel::HasBoard() const {
    if (!player || !content || Rows() < 3 || leaderboardItemData.size() != leaderboardItems.size())
        return false;
    return std::all_of(leaderboardItems.begin(), leaderboardItems.end(),
                       [](const auto& row) { return bool(row); });
}

void LeaderboardPanel::MakePlaceholderBoard() {
    // Rows from the bottom up with rising scores, then in score order on their slots.
    int32_t running = 125;
    for (int k = Rows() - 1; k >= 0; --k) {
        LeaderboardItem& row = *leaderboardItems[static_cast<size_t>(k)];
        // The random score from this call is replaced two lines down by the running one; the call
        // is there for the identity and the rank, 900 for the top row and one more for each row
        // below.
        row.SetRandomItem(Engine::Vec2(7, 15), 900 + k);
        KeepNameUnique(row);
        row.SetScore(running);
        // Each draw is at least 7, so no two rows tie. With draws of 10 and 8 the rows from the
        // bottom read 125, 135, 143.
        running += Engine::Random::Range(_increase.x, _increase.y);
    }
    std::stable_sort(leaderboardItems.begin(), leaderboardItems.end(),
                     [](const auto& a, const auto& b) { return a->score > b->score; });
    PlaceRows();
}

void LeaderboardPanel::KeepNameUnique(LeaderboardItem& row) {
    // The same name twice on one board gives the crowd away: draw again a few times.
    auto taken = [&] {
        const std::string& name = row.nameText ? row.nameText->GetText() : std::string();
        for (const auto& other : leaderboardItems)
            if (other && other.Get() != &row && other->nameText && other->nameText->GetText() == name)
                return true;
        return false;
    };
    // The limit keeps a short name list from looping for ever; after four redraws a duplicate
    // stays. A redraw changes the icon and flag too.
    for (int tries = 0; tries < 4 && taken(); ++tries)
        row.SetRandomNameIcon();
}

void LeaderboardPanel::PlaceRows() {
    for (size_t k = 0; k < leaderboardItems.size() && k < leaderboardItemData.size(); ++k)
        if (LeaderboardItem* row = leaderboardItems[k].Get()) {
            Settle(row->GetObject());
            row->GetObject().SetLocalPosition(leaderboardItemData[k].position);
        }
}

// Rebuilds the slots from where the rows stand now. The slots are sorted but the rows are not, so
// PlaceRows has to follow to bring the two together. Rows at y 0, 100 and 200 give slots at 200,
// 100 and 0 with `index` 2, 1 and 0.
void LeaderboardPanel::GetPositions() {
    leaderboardItemData.clear();
    for (size_t k = 0; k < leaderboardItems.size(); ++k) {
        Engine::Vec3 at =
            leaderboardItems[k] ? leaderboardItems[k]->GetObject().LocalPosition() : Engine::Vec3(0.0f);
        leaderboardItemData.emplace_back(static_cast<int32_t>(k), at);
    }
    // Highest first; slots less than a unit apart in y count as level and keep their order. An
    // insertion sort, since that comparison is not a strict ordering.
    for (size_t i = 1; i < leaderboardItemData.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            const float dy = leaderboardItemData[j].position.y - leaderboardItemData[j - 1].position.y;
            // The cast cuts the fraction: a slot 0.9 higher gives 0 and stays put, one 1.0 higher
            // moves up.
            if (static_cast<int>(dy) <= 0) break;
            std::swap(leaderboardItemData[j], leaderboardItemData[j - 1]);
        }
}

Engine::Vec3 LeaderboardPanel::SlotWorldPosition(int index) const {
    if (!content || leaderboardItemData.empty()) return Engine::Vec3(0.0f);
    // An index outside the board gives the nearest slot, so -1 means the top one.
    index = std::clamp(index, 0, static_cast<int>(leaderboardItemData.size()) - 1);
    Settle(content->GetObject());
    return content->GetObject().TransformPoint(leaderboardItemData[static_cast<size_t>(index)].position);
}

void LeaderboardPanel::SetPlayerPosition(int index) {
    // A move still running would carry the player off the slot set here. The place is set in world
    // space because the slots belong to `content`, whatever the player's own parent is.
    _playerMove.Kill();
    if (!player) return;
    Settle(player->GetObject());
    player->GetObject().SetPosition(SlotWorldPosition(index));
}

void LeaderboardPanel::SetPlayerPosition(int index, float time) {
    _playerMove.Kill();
    if (player) _playerMove = Engine::Tween::Move(player->GetObject(), SlotWorldPosition(index), time);
}

void LeaderboardPanel::MovePlayer(int index, LeaderboardItem& row) {
    auto it = std::find_if(leaderboardItems.begin(), leaderboardItems.end(),
                           [&](const auto& r) { return r.Get() == &row; });
    if (it == leaderboardItems.end()) return;
    // Copied before the erase, which invalidates `it`.
    Engine::Ref<LeaderboardItem> moved = *it;
    leaderboardItems.erase(it);
    // Clamped against the shortened list: with 5 rows, 4 are left here, so index 4 or more puts
    // the row at the bottom.
    index = std::clamp(index, 0, static_cast<int>(leaderboardItems.size()));
    leaderboardItems.insert(leaderboardItems.begin() + index, moved);
    PlaceRows();
}

void LeaderboardPanel::CreateLeaderboard(int32_t playerRank, int32_t playerScore) {
    // Equal start and end ranks make a climb of 0 steps. For a score of 500 the points run from
    // 480 to 500, which gives the surrounding rows a range to be spread over.
    StartLeaderboard(PlayerRankData(playerRank, playerRank, playerScore - 20, 20));
    if (!HasBoard()) return;
    if (playerIndex + 1 < Rows())
        leaderboardItems[static_cast<size_t>(playerIndex + 1)]->SetScore(playerScore - 1);
    // Needed last: with 0 steps StartLeaderboard leaves the player at the start points, 480 in the
    // example, and does not count up.
    player->SetScore(playerScore);
}

std::vector<int32_t> LeaderboardPanel::StartLeaderboard(const PlayerRankData& data,
                                                        std::function<void()> onFinishCallback) {
    if (!HasBoard()) {
        // Nothing to animate; whoever waits for the board must not wait for ever.
        Engine::Log::Error(GetObject().Path() + ": LeaderboardPanel cannot climb without its rows");
        if (onFinishCallback) onFinishCallback();
        return {};
    }
    // Comes before any row is touched, so that no step or tween of the old climb can move or
    // renumber rows while the new board is set up.
    StopClimb();
    // Not to be left while it climbs, also when a climb starts on a board already shown.
    _isFinished = false;
    if (closeButton) closeButton->SetActive(false);
    const int rows = Rows();
    const int32_t s = data.startRank;
    player->SetRank(s);

    // Near the top the player stands on slot s - 1, so that the top slot shows rank 1. Against
    // the scene's slot, not one a climb moved the player to: from there the rows above would
    // count below rank 1.
    playerIndex = s < _defaultPlayerIndex + 1 ? std::clamp(s - 1, 0, rows - 1) : _defaultPlayerIndex;
    SetPlayerPosition(playerIndex);

    const int32_t sp = data.startPoint;
    const int32_t spEnd =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{sp} + data.scoreIncrease, INT32_MIN, INT32_MAX));
    player->SetScore(sp);
    // The number of ranks climbed, one step each: from 500 to 480 is 20. An end rank equal to or
    // worse than the start gives 0, a still board.
    const int c = static_cast<int>(std::max<int64_t>(0, int64_t{s} - data.endRank));
    if (c != 0) {
        player->HighlightItem();
        player->SetScore(spEnd, ScoreCountDuration);
    }

    const int32_t a = Engine::Random::Range(10, 15);
    const int32_t b = Engine::Random::Range(10, 15);
    LeaderboardScores::Input input;
    // The rows' scores start a little below the player's first score and end a little above the
    // last, with the low end held at 0 or more and the high end kept from overflowing.
    input.startScore =
        std::max<int32_t>(0, static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t{sp} - a)));
    input.endScore = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{spEnd} + b));
    // One score for each row but the bottom one, then one per step: 5 rows and 20 steps make 24.
    // MoveDownItems relies on this layout to find its score.
    input.count = c + rows - 1;
    input.playerIndex = playerIndex;
    input.playerStartScore = sp;
    input.playerEndScore = spEnd;
    input.rows = rows;
    std::vector<int32_t> points = LeaderboardScores::Build(input);
    // The bottom row gets no entry from the list. It keeps its score unless KeepInOrder changes
    // `bottomScore`.
    LeaderboardItem& bottom = *leaderboardItems.back();
    int32_t bottomScore = bottom.score;
    LeaderboardScores::KeepInOrder(points, input, bottomScore);
    if (bottomScore != bottom.score) bottom.SetScore(bottomScore);

    // The list is dealt from the bottom up: with 5 rows, points[0] goes to row 3 and points[3] to
    // row 0.
    for (int j = 0; j <= rows - 2; ++j)
        leaderboardItems[static_cast<size_t>(rows - 2 - j)]->SetScore(points[static_cast<size_t>(j)]);
    // The row behind the player, at k == playerIndex, carries the player's own rank; ranks improve
    // by one per slot above it.
    for (int k = 0; k < rows; ++k)
        leaderboardItems[static_cast<size_t>(k)]->SetRank(s + k - playerIndex);

    // A climb started before this one finished keeps its completion: both run when the board
    // is left.
    std::function<void()> complete = std::move(onFinishCallback);
    if (OnComplete) {
        // OnComplete holds one function, so the two are wrapped into one that runs the earlier
        // first. `earlier` is known to be set, `later` may be empty.
        complete = [earlier = std::move(OnComplete), later = std::move(complete)] {
            earlier();
            if (later) later();
        };
        OnComplete = nullptr;
    }
    StartClimb(c, points, StepInterval, MoveDuration, StartDelay, std::move(complete));
    return points;
}

// ---------------------------------------------------------------- the climb

struct LeaderboardPanel::Climb {
    // Where the next call of ClimbStep picks up. Begin and Setup run once, Step and AfterStep
    // alternate for each rank climbed, and End and Check close the climb.
    enum class Phase { Begin, Setup, Step, AfterStep, End, Check };
    int count = 0;
    std::vector<int32_t> pointList;
    float interval = 0, moveDuration = 0, delay = 0;
    std::function<void()> onComplete;
    // `wait` is the pause after a step and `waitMove` the length of its slide; the two increases
    // are added after each step to slow the climb.
    float wait = 0, waitMove = 0, increaseMove = 0, intervalIncrease = 0;
    int i = 0;
    Phase phase = Phase::Begin;
};

void LeaderboardPanel::StartClimb(int count, std::vector<int32_t> pointList, float interval,
                                  float moveDuration, float delay, std::function<void()> onComplete) {
    // Shared with the routine's function, because the state has to live on between calls after
    // this method returns, and is still read below if the routine did not start.
    auto climb = std::make_shared<Climb>();
    climb->count = count;
    climb->pointList = std::move(pointList);
    climb->interval = interval;
    climb->moveDuration = moveDuration;
    climb->delay = delay;
    climb->onComplete = std::move(onComplete);
    _climb = Engine::Routine::Start(*this, [this, climb]() -> Engine::Wait { return ClimbStep(*climb); });
    if (!_climb.IsRunning()) {
        // The panel is not on screen, so nothing runs: whoever waits must not wait for ever.
        Engine::Log::Warning(GetObject().Path() +
                             ": LeaderboardPanel climb started while the board is hidden");
        // The Begin phase has not moved the completion into OnComplete in this case, so it is
        // still held here and is run from here.
        std::function<void()> complete = std::move(climb->onComplete);
        if (complete) complete();
    }
}

// Runs one phase per call and returns how long to wait before the next; everything that must
// survive the wait is in `climb` or the panel.
Engine::Wait LeaderboardPanel::ClimbStep(Climb& climb) {
    using Phase = Climb::Phase;
    switch (climb.phase) {
    case Phase::Begin:
        // From here on FinishLeaderboard runs the completion when the board is left, not the
        // routine when it ends.
        OnComplete = std::move(climb.onComplete);
        climb.onComplete = nullptr;
        if (climb.count != 0) player->HighlightItem();
        climb.phase = Phase::Setup;
        return climb.delay != 0 ? Engine::Wait::Seconds(climb.delay) : Engine::Wait::None();
    case Phase::Setup:
        climb.wait = 0.25f * climb.interval;
        climb.waitMove = 0.25f * climb.moveDuration;
        // Nothing is computed from a count of 0: no step runs then.
        if (climb.count > 0) {
            // With the standard timing and 20 steps, pauses start at 0.025 s and grow by 0.0075 s,
            // slides start at 0.05 s and grow by 0.015 s. A longer climb grows more slowly per
            // step.
            climb.intervalIncrease = 1.5f * climb.interval / static_cast<float>(climb.count);
            climb.increaseMove = 1.5f * climb.moveDuration / static_cast<float>(climb.count);
        }
        climb.i = 0;
        climb.phase = Phase::Step;
        return Engine::Wait::None();
    case Phase::Step:
        if (climb.i >= climb.count) {
            climb.phase = Phase::End;
            return Engine::Wait::None();
        }
        // The difference is the rank in the top slot. Player rank 5 on slot 1 means the top shows
        // 4, so a better row can still come in. At rank 2 on slot 1 the top already shows 1, and
        // the player moves up instead.
        if (player->rank - playerIndex >= 2) {
            MoveDownItems(climb.pointList, climb.i, climb.waitMove);
        } else {
            playerIndex = std::max(0, playerIndex - 1);
            SetPlayerPosition(playerIndex, climb.waitMove);
        }
        climb.phase = Phase::AfterStep;
        return Engine::Wait::Seconds(climb.wait);
    case Phase::AfterStep:
        climb.wait += climb.intervalIncrease;
        climb.waitMove += climb.increaseMove;
        // Takes effect one step later, since the old increase was added just above. With 20 steps,
        // step 16 pauses 0.145 s, step 17 0.265 s and step 19 0.505 s. Climbs under 5 steps never
        // meet the condition and slow down evenly.
        if (climb.i + 5 == climb.count) climb.intervalIncrease = climb.increaseMove = 0.12f;
        // The rank changes after the pause, so the test in Step still sees the rank from before
        // its own move.
        player->UpdateRank(-1);
        ++climb.i;
        climb.phase = Phase::Step;
        return Engine::Wait::None();
    case Phase::End:
        player->StopHighlightItem();
        climb.phase = Phase::Check;
        return Engine::Wait::Seconds(1.0f);
    case Phase::Check:
        CheckRank();
        return Engine::Wait::Done();
    }
    return Engine::Wait::Done();
}

// At rank 1 the board is reported and stays locked: _isFinished remains false, and the league-up
// screen's hiding ends it. At other ranks the close button and the flag open the way out.
void LeaderboardPanel::CheckRank() {
    if (player && player->rank == 1) {
        OnReachFirstPlace.Invoke();
        return;
    }
    if (closeButton) closeButton->SetActive(true);
    _isFinished = true;
}

void LeaderboardPanel::StopClimb() {
    // The order counts. The routine stops first so that it adds no new step. Completing a drop
    // starts that row's entry tween, so the rows' tweens are killed after it, and only then can
    // PlaceRows set places that hold.
    _climb.Stop();
    // Rows still dropping off the bottom enter at the top at once; then every row rests on its
    // slot, so a new climb starts from a still board.
    for (auto& [row, drop] : _drops)
        drop.Complete();
    _drops.clear();
    for (const auto& row : leaderboardItems)
        if (row) Engine::Tween::Kill(row->GetObject());
    PlaceRows();
}

void LeaderboardPanel::MoveDownItems(const std::vector<int32_t>& pointList, int iteration, float duration) {
    const int rows = Rows();
    // The first rows - 1 scores were dealt out at the start. With 5 rows, step 0 takes points[4]
    // and step 19 of a 20-step climb takes points[23], the last.
    const size_t next = static_cast<size_t>(iteration + rows - 1);
    const bool hasScore = next < pointList.size();
    const int32_t score = hasScore ? pointList[next] : 0;
    // The row leaving at the bottom takes its new score, rank and identity where it comes back
    // in, above the top, so it never shows them while it drops away.
    ScrollRows(duration, RecycleDistance, [this, rows, hasScore, score](LeaderboardItem& row) {
        if (hasScore) row.SetScore(score);
        // Going from the bottom to above the top skips the whole board: with 5 rows showing 4 to
        // 8, the 8 becomes 3.
        row.UpdateRank(-rows);
        row.SetRandomNameIcon();
        KeepNameUnique(row);
    });
}

void LeaderboardPanel::ScrollRows(float duration, float distance,
                                  std::function<void(LeaderboardItem&)> onPlaced) {
    // A row that has not finished dropping off the bottom comes in at the top first, so no row
    // ever slides across the board.
    for (auto& [row, drop] : _drops)
        drop.Complete();
    _drops.clear();
    const int rows = Rows();
    // Slides can outlast the pause between steps, so rows may still be moving. Their old tweens
    // are dropped and new ones run from wherever the rows are.
    for (int k = 0; k < rows; ++k)
        Engine::Tween::Kill(leaderboardItems[static_cast<size_t>(k)]->GetObject());
    for (int k = 0; k < rows - 1; ++k)
        Engine::Tween::MoveLocal(leaderboardItems[static_cast<size_t>(k)]->GetObject(),
                                 leaderboardItemData[static_cast<size_t>(k + 1)].position, duration);

    Engine::Ref<LeaderboardItem> recycled = leaderboardItems.back();
    Engine::SceneObject& object = recycled->GetObject();
    const Engine::Vec3 top = leaderboardItemData.front().position;
    // The drop takes half of `duration` and the entry from above the other half, so the recycled
    // row arrives together with the sliding ones.
    Engine::TweenHandle drop =
        Engine::Tween::MoveLocal(object, object.LocalPosition() - Engine::Vec3(0, distance, 0),
                                 duration * 0.5f)
            .OnComplete([recycled, top, distance, duration, onPlaced] {
                // The row may be gone by the time the tween ends.
                if (!recycled) return;
                Engine::SceneObject& o = recycled->GetObject();
                o.SetLocalPosition(top + Engine::Vec3(0, distance, 0));
                if (onPlaced) onPlaced(*recycled);
                Engine::Tween::MoveLocal(o, top, duration * 0.5f);
            });
    _drops.emplace_back(recycled, drop);

    // The list is rotated at once, while the rows are still moving: it names the slot each row is
    // heading for, so the next step can start early and `onPlaced` finds the recycled row at index
    // 0.
    leaderboardItems.pop_back();
    leaderboardItems.insert(leaderboardItems.begin(), recycled);
}

// ---------------------------------------------------------------- free-running scroll

void LeaderboardPanel::MoveDownItemsRandomPoint(int count, float interval, float moveDuration) {
    if (!HasBoard()) return;
    StopClimb();
    player->HighlightItem();
    auto step = std::make_shared<int>(0);
    _climb = Engine::Routine::Start(*this, [this, step, count, interval, moveDuration]() -> Engine::Wait {
        // Odd calls follow a step's pause.
        const int call = (*step)++;
        if (call % 2 == 1) {
            player->UpdateRank(-1);
            return Engine::Wait::None();
        }
        if (call / 2 >= count) {
            player->StopHighlightItem();
            return Engine::Wait::Done();
        }
        MoveDownItemsRandomPoint(moveDuration);
        return Engine::Wait::Seconds(interval);
    });
}

void LeaderboardPanel::MoveDownItemsRandomPoint(float duration) {
    if (!HasBoard()) return;
    const int rows = Rows();
    ScrollRows(duration, FreeScrollDistance, [this, rows](LeaderboardItem& row) {
        row.UpdateRank(-rows);
        // The recycled row is already at index 0, so index 1 is the row just below it. Adding at
        // least 7 to that score keeps the board in order.
        const int32_t above =
            leaderboardItems.size() > 1 && leaderboardItems[1] ? leaderboardItems[1]->score : 0;
        row.SetScore(above + Engine::Random::Range(_increase.x, _increase.y));
    });
}

} // namespace Game

TR_COMPONENT(Game::LeaderboardPanel, "LeaderboardPanel")
