// The shop: what a purchase asks and changes (not enough money, owned already, bought and worn,
// paid through the counters), wearing, what is stored and read back after a restart or a kill
// right after a purchase, the shop and items pages, and the looks put on in play.
#include "game/economy/CurrencyController.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/ObjectPool.h"
#include "game/economy/ShopCatalog.h"
#include "game/economy/Wardrobe.h"
#include "game/retention/ShopShelf.h"
#include "game/runner/GlassStyle.h"
#include "game/runner/RunnerOutfit.h"
#include "platform/app/GameLoop.h"
#include "platform/core/Template.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/FilePreferenceStore.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "support/GameTest.h"
#include "support/TempDir.h"

using namespace Game;
using Engine::SceneObject;
using Kind = ShopItem::Kind;

namespace {

// Tests the shop from the purchase rules up to the looks seen in play. A small catalogue with free
// and priced looks is shared by all the tests, while ownership, worn looks and balances live in
// the preference store. Wardrobe reads and changes that state, the currency counters carry the
// payment, and a change notice lets pages, the runner's outfit and the cup glass follow. Balances
// are stored before the counters are built, because the counters read them when they start. One
// test swaps in a file-backed store to see what reaches the disk.
std::shared_ptr<Engine::Template> OneObject(const std::string& path, const std::string& name) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::make_unique<SceneObject>(name));
    return Engine::Template::FromObjects(path, std::move(roots));
}

// Supplies a catalogue of three runner looks and two cup styles, with one free look of each kind,
// and can build the counters that a purchase needs.
class ShopTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        catalog = std::make_shared<ShopCatalog>();
        auto add = [&](const char* id, Kind kind, int32_t price, CurrencyType currency) {
            ShopItem item;
            item.id = id;
            item.kind = kind;
            // The title equals the id, so the messages checked on the pages contain ids, such as
            // "runner.sunny is yours!".
            item.title = id;
            item.price = price;
            item.currency = currency;
            catalog->items.push_back(item);
        };
        // Price 0 is what makes a look owned from the start. The tests also rely on the order of
        // these entries, since pages list their cards in it.
        add("runner.classic", Kind::RunnerLook, 0, CurrencyType::Gold);
        add("runner.sunny", Kind::RunnerLook, 500, CurrencyType::Gold);
        add("runner.royal", Kind::RunnerLook, 25, CurrencyType::Gem);
        add("cup.clear", Kind::CupStyle, 0, CurrencyType::Gold);
        add("cup.amber", Kind::CupStyle, 600, CurrencyType::Gold);
    }

    // The currency manager and a counter for gold and gems, as the game scene has them.
    void MakeCounters() {
        auto data = std::make_shared<CurrencyData>();
        for (CurrencyType type : {CurrencyType::Gold, CurrencyType::Gem})
            (*data)[type] = {0, "", {"Coins/Test", OneObject("Coins/Test", "Coin")}};
        SceneObject& managers = scene->CreateObject("Currencies");
        // Kept inactive while the parts are joined, so that no component starts before its data,
        // currency type and pool are set.
        managers.SetActive(false);
        managers.AddComponent<CurrencyManager>().currencyData.asset = data;
        for (CurrencyType type : {CurrencyType::Gold, CurrencyType::Gem}) {
            SceneObject& root = scene->CreateObject(Engine::EnumToString(type), &managers);
            SceneObject& coins = scene->CreateObject("Coins", &root);
            auto& pool = coins.AddComponent<ObjectPool>();
            pool.poolObject.asset = OneObject("Coins/Test", "Coin");
            auto& counter = root.AddComponent<CurrencyController>();
            counter.currencyType = type;
            counter.currencyPool = &pool;
            (type == CurrencyType::Gold ? gold : gems) = &counter;
        }
        // Starts the manager and both counters together, once every reference is in place.
        managers.SetActive(true);
        Frames(1); // the counters read their amounts
    }

    // Returns the catalogue's own entry, not a copy, because Buy refuses copies. The id must
    // exist: the result of Find is used without a check.
    const ShopItem& Item(const char* id) const { return *catalog->Find(id); }
    // Reads the balance from the store, apart from what a counter shows, so that the two can be
    // compared.
    static int32_t Stored(CurrencyType type) { return CurrencySaveController::GetCurrentAmount(type, 0); }

    std::shared_ptr<ShopCatalog> catalog;
    // Set by MakeCounters and null until then. Both pointers go stale when the manager object is
    // destroyed, until the next MakeCounters call.
    CurrencyController* gold = nullptr;
    CurrencyController* gems = nullptr;
};

TEST_F(ShopTest, ANewPlayerOwnsAndWearsTheFreeLooksOnly) {
    for (const ShopItem& item : catalog->items)
        EXPECT_EQ(Wardrobe::IsOwned(*catalog, item), item.price == 0) << item.id;
    // Compares addresses: Worn returns the entry inside the catalogue.
    EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::RunnerLook), &Item("runner.classic"));
    EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::CupStyle), &Item("cup.clear"));
    // Confirms that the catalogue used by all these tests passes its own check.
    EXPECT_TRUE(catalog->Problems().empty());
}

// Each rule of a purchase, from the same start: 550 gold, 10 gems.
TEST_F(ShopTest, APurchaseNeedsTheMoneyAndAnItemNotOwnedAndPaysThroughTheCounters) {
    struct Case {
        const char* name;
        const char* buy;
        const char* ownedBefore; // "" for none
        Wardrobe::BuyResult result;
        int32_t goldAfter, gemsAfter;
        const char* wornRunner;
    };
    using R = Wardrobe::BuyResult;
    // 550 gold covers sunny at 500 and leaves 50, but not amber at 600. Royal costs 25 gems, and
    // 10 gems are too few however much gold there is. In the row where sunny is owned already, the
    // classic look stays on: buying an owned look neither charges for it nor puts it on.
    const Case cases[] = {
        {"bought with gold", "runner.sunny", "", R::Bought, 50, 10, "runner.sunny"},
        {"not enough gold", "cup.amber", "", R::NotEnough, 550, 10, "runner.classic"},
        {"not enough gems", "runner.royal", "", R::NotEnough, 550, 10, "runner.classic"},
        {"owned already", "runner.sunny", "runner.sunny", R::AlreadyOwned, 550, 10, "runner.classic"},
        {"free and owned from the start", "runner.classic", "", R::AlreadyOwned, 550, 10, "runner.classic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ownership and worn looks from the case before would otherwise carry over into this one.
        prefs->DeleteAll();
        // Both amounts must be stored before MakeCounters, whose one frame is when the counters
        // read them.
        CurrencySaveController::SetCurrencyAmount(CurrencyType::Gold, 550);
        CurrencySaveController::SetCurrencyAmount(CurrencyType::Gem, 10);
        // An empty text leaves the key absent, as it is for a new player.
        if (*c.ownedBefore) prefs->SetString(Wardrobe::OwnedKey, c.ownedBefore);
        MakeCounters();
        int changes = 0;
        // The address of the local counter identifies the listener, and is used again to remove
        // it.
        Wardrobe::Changed().Add(&changes, [&] { ++changes; });
        EXPECT_EQ(Wardrobe::Buy(*catalog, Item(c.buy)), c.result);
        EXPECT_EQ(Stored(CurrencyType::Gold), c.goldAfter);
        EXPECT_EQ(gold->GetCurrentAmount(), c.goldAfter) << "the gold counter shows the balance";
        EXPECT_EQ(Stored(CurrencyType::Gem), c.gemsAfter);
        EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::RunnerLook)->id, c.wornRunner);
        EXPECT_EQ(Wardrobe::IsOwned(*catalog, Item(c.buy)),
                  c.result == R::Bought || c.result == R::AlreadyOwned);
        // A purchase also puts the look on, yet listeners hear one change, not two. A refused
        // purchase is silent.
        EXPECT_EQ(changes, c.result == R::Bought ? 1 : 0);
        // The listener refers to a local of this pass, so it has to go before the pass ends.
        Wardrobe::Changed().Remove(&changes);
        // The next case builds its own set, and its purchase should meet just one counter for each
        // currency.
        scene->DestroyImmediate(*gold->GetObject().Parent()); // the manager and its counters
    }
}

TEST_F(ShopTest, GemsBuyAndAnItemNotSoldIsRefused) {
    CurrencySaveController::SetCurrencyAmount(CurrencyType::Gem, 25);
    MakeCounters();
    EXPECT_EQ(Wardrobe::Buy(*catalog, Item("runner.royal")), Wardrobe::BuyResult::Bought);
    EXPECT_EQ(Stored(CurrencyType::Gem), 0) << "an equal amount is enough";
    EXPECT_EQ(gems->GetCurrentAmount(), 0);
    // Same id and price, but a different address. This test sets no gold, so the answer NotForSale
    // rather than NotEnough shows that the item is checked before the money.
    ShopItem stranger = Item("cup.amber");
    EXPECT_EQ(Wardrobe::Buy(*catalog, stranger), Wardrobe::BuyResult::NotForSale)
        << "a copy, not the catalogue's";
}

TEST_F(ShopTest, OnlyOwnedLooksCanBeWornAndAStaleChoiceReadsAsTheFreeLook) {
    EXPECT_FALSE(Wardrobe::Wear(*catalog, Item("cup.amber")));
    // The refused choice leaves the worn look as it was.
    EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::CupStyle)->id, "cup.clear");
    // Owned ids are stored as one text separated by commas. The free looks need no entry: classic
    // is worn again below without being listed.
    prefs->SetString(Wardrobe::OwnedKey, "runner.sunny,cup.amber");
    EXPECT_TRUE(Wardrobe::Wear(*catalog, Item("cup.amber")));
    EXPECT_TRUE(Wardrobe::Wear(*catalog, Item("runner.sunny")));
    EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::CupStyle)->id, "cup.amber");
    EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::RunnerLook)->id, "runner.sunny");
    EXPECT_TRUE(Wardrobe::Wear(*catalog, Item("runner.classic")));
    EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::RunnerLook)->id, "runner.classic");
    EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::CupStyle)->id, "cup.amber") << "one kind at a time";

    // A stored choice the catalogue no longer sells, of the wrong kind, or never bought.
    for (const char* stale : {"runner.gone", "cup.amber", "runner.royal"}) {
        // The amber cup is in the owned list, so only its kind can rule it out here. Royal has the
        // right kind but is not in the list.
        prefs->SetString(Wardrobe::WornRunnerKey, stale);
        EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::RunnerLook)->id, "runner.classic") << stale;
    }
}

// The payment and the purchase are written by the same flush, at the end of the frame of the
// press: a game killed right after that frame comes back with both, and one killed before it
// with neither.
TEST_F(ShopTest, APurchaseSurvivesAKillRightAfterItsFrame) {
    Testing::TempDir dir;
    const std::string file = dir.File("prefs.json");
    auto store = std::make_shared<Engine::FilePreferenceStore>(file);
    // Must come before any amount is set, because the currency and wardrobe calls go to whichever
    // store is current.
    Engine::PreferenceStore::Install(store);
    CurrencySaveController::SetCurrencyAmount(CurrencyType::Gold, 700);
    // Puts the 700 on disk, so the file has a known balance before the purchase.
    store->Flush();
    MakeCounters();
    Engine::GameLoop loop(*scene);
    // Runs inside the frame but ahead of its flush, which gives the test a look at the file
    // between the purchase and the write.
    loop.beforeFrame = [&](int64_t) {
        // Buys once only, should the hook run again.
        if (Wardrobe::IsOwned(*catalog, Item("runner.sunny"))) return;
        EXPECT_EQ(Wardrobe::Buy(*catalog, Item("runner.sunny")), Wardrobe::BuyResult::Bought);
        // Killed before the frame's flush: the file knows nothing of it.
        Engine::FilePreferenceStore before(file);
        // A second store opened on the same file sees only what is on disk, while the purchase is
        // still held in the memory of the first.
        EXPECT_EQ(before.GetInt("GoldCurrency", -1), 700);
        EXPECT_EQ(before.GetString(Wardrobe::OwnedKey, ""), "");
    };
    loop.Frame(1.0f / 60.0f);
    // Killed right after: the store is never flushed again, the file is read afresh.
    Engine::FilePreferenceStore after(file);
    // 700 less the price of 500. Balance, ownership and worn look are all read from one file, so a
    // flush that wrote only some of them would fail here.
    EXPECT_EQ(after.GetInt("GoldCurrency", -1), 200);
    EXPECT_EQ(after.GetString(Wardrobe::OwnedKey, ""), "runner.sunny");
    EXPECT_EQ(after.GetString(Wardrobe::WornRunnerKey, ""), "runner.sunny");

    // A restart reads it back.
    Engine::PreferenceStore::Install(std::make_shared<Engine::FilePreferenceStore>(file));
    // Goes through Wardrobe again with a fresh store, so nothing left in memory can supply the
    // answer.
    EXPECT_TRUE(Wardrobe::IsOwned(*catalog, Item("runner.sunny")));
    EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::RunnerLook)->id, "runner.sunny");
    EXPECT_EQ(Stored(CurrencyType::Gold), 200);
}

// ---------------------------------------------------------------- the pages

class ShopPageTest : public ShopTest {
protected:
    ShopShelf& MakeShelf(bool ownedOnly) {
        // Built on first use and then shared by every shelf in the test.
        if (!cardTemplate) {
            std::vector<std::unique_ptr<SceneObject>> roots;
            roots.push_back(std::make_unique<SceneObject>("Card"));
            roots.back()->AddComponent<ShopCard>();
            cardTemplate = Engine::Template::FromObjects("UI/TestCard", std::move(roots));
        }
        SceneObject& page = scene->CreateObject(ownedOnly ? "Items" : "Shop");
        // The shelf needs its catalogue, card template and grid before it starts, so the page is
        // switched on only after they are set.
        page.SetActive(false);
        SceneObject& grid = scene->CreateObject("Grid", &page);
        SceneObject& message = scene->CreateObject("Message", &page);
        auto& shelf = page.AddComponent<ShopShelf>();
        shelf.catalog.asset = catalog;
        shelf.cardTemplate.asset = cardTemplate;
        shelf.content = &grid;
        // The one setting that separates the two pages: all looks of a kind for the shop, only the
        // owned ones for the items page.
        shelf.ownedOnly = ownedOnly;
        shelf.message = &message.AddComponent<Engine::UI::Text>();
        page.SetActive(true);
        return shelf;
    }
    // Keeps the order of the cards, so comparing the lists checks their order as well as their
    // content.
    static std::vector<std::string> Ids(const ShopShelf& shelf) {
        std::vector<std::string> ids;
        for (ShopCard* card : shelf.Cards())
            ids.push_back(card->ItemId());
        return ids;
    }
    std::shared_ptr<Engine::Template> cardTemplate;
};

TEST_F(ShopPageTest, TheShopSellsEveryLookOfAKindAndSaysWhatAPressDid) {
    CurrencySaveController::SetCurrencyAmount(CurrencyType::Gold, 520);
    MakeCounters();
    ShopShelf& shop = MakeShelf(false);
    // A new page begins with runner looks, and shows owned and unaffordable ones alike.
    EXPECT_EQ(Ids(shop), (std::vector<std::string>{"runner.classic", "runner.sunny", "runner.royal"}));
    // No gems were stored, so the price of 25 cannot be met; the 520 gold does not count towards
    // it.
    shop.Press("runner.royal");
    EXPECT_EQ(shop.Message(), "Not enough gems");
    shop.Press("runner.sunny");
    EXPECT_EQ(shop.Message(), "runner.sunny is yours!");
    EXPECT_EQ(gold->GetCurrentAmount(), 20);
    // With 20 gold left, a second attempt to buy would say that gold is short. The message about
    // wearing shows that ownership is looked at first.
    shop.Press("runner.sunny");
    EXPECT_EQ(shop.Message(), "Wearing runner.sunny") << "an owned look is worn, not bought again";
    EXPECT_EQ(gold->GetCurrentAmount(), 20);
    shop.ShowKind(Kind::CupStyle);
    EXPECT_EQ(Ids(shop), (std::vector<std::string>{"cup.clear", "cup.amber"}));
    // 20 gold against a price of 600.
    shop.Press("cup.amber");
    EXPECT_EQ(shop.Message(), "Not enough gold");
}

TEST_F(ShopPageTest, TheItemsPageShowsWhatIsOwnedAndWearsIt) {
    prefs->SetString(Wardrobe::OwnedKey, "runner.royal");
    MakeCounters();
    ShopShelf& items = MakeShelf(true);
    // The free look and the stored one; sunny is left out because it is not owned.
    EXPECT_EQ(Ids(items), (std::vector<std::string>{"runner.classic", "runner.royal"}));
    items.Press("runner.royal");
    EXPECT_EQ(Wardrobe::Worn(*catalog, Kind::RunnerLook)->id, "runner.royal");
    // A purchase elsewhere (the shop page) shows here at once.
    CurrencySaveController::SetCurrencyAmount(CurrencyType::Gold, 900);
    // The gold was written straight to the store, past the running counters. They are rebuilt so
    // that the new ones start from 900.
    scene->DestroyImmediate(*gold->GetObject().Parent());
    MakeCounters();
    ASSERT_EQ(Wardrobe::Buy(*catalog, Item("runner.sunny")), Wardrobe::BuyResult::Bought);
    // Nothing was called on the page since the purchase, so it refreshed by itself. Sunny stands
    // in its catalogue place, not last as the latest purchase.
    EXPECT_EQ(Ids(items), (std::vector<std::string>{"runner.classic", "runner.sunny", "runner.royal"}));
}

// ---------------------------------------------------------------- in play

TEST_F(ShopTest, TheRunnerAndTheCupsWearWhatIsChosen) {
    auto authoredSkin = std::make_shared<Engine::Material>();
    auto sunnySkin = std::make_shared<Engine::Material>();
    auto hatMesh = std::make_shared<Engine::Mesh>();
    // Find gives a const entry, but the catalogue itself was created non-const, so writing to it
    // through the cast is allowed.
    ShopItem& sunny = *const_cast<ShopItem*>(catalog->Find("runner.sunny"));
    sunny.skin.asset = sunnySkin;
    sunny.hat = Engine::MeshRef::FromMesh(hatMesh);
    auto glass = std::make_shared<Engine::Material>();
    // The authored colour. The checks below expect exactly these four numbers whenever no coloured
    // cup is worn.
    glass->color = Engine::Color(0.7f, 0.85f, 1.0f, 0.4f);
    auto amberGlass = std::make_shared<Engine::Material>();
    amberGlass->color = Engine::Color(1.0f, 0.77f, 0.42f, 0.5f);
    const_cast<ShopItem*>(catalog->Find("cup.amber"))->glass.asset = amberGlass;

    SceneObject& runner = scene->CreateObject("Runner");
    runner.SetActive(false);
    SceneObject& model = scene->CreateObject("Model", &runner);
    auto& body = model.AddComponent<Engine::MeshRenderer>();
    // Set before the runner is activated, so the outfit can find the authored skin and go back to
    // it later.
    body.SetMaterial(0, authoredSkin);
    SceneObject& hatObject = scene->CreateObject("Hat", &runner);
    auto& hat = hatObject.AddComponent<Engine::MeshRenderer>();
    auto& outfit = runner.AddComponent<RunnerOutfit>();
    outfit.catalog.asset = catalog;
    outfit.body = &body;
    outfit.hat = &hat;
    SceneObject& style = scene->CreateObject("Wardrobe");
    style.SetActive(false);
    auto& glassStyle = style.AddComponent<GlassStyle>();
    glassStyle.catalog.asset = catalog;
    glassStyle.glass.asset = glass;
    // Both components start here with nothing bought, so they have to show the free looks: the
    // authored skin, no hat and the glass colour unchanged.
    runner.SetActive(true);
    style.SetActive(true);
    EXPECT_EQ(body.MaterialFor(0), authoredSkin.get());
    EXPECT_FALSE(hatObject.ActiveSelf()) << "the classic look has no hat";

    prefs->SetString(Wardrobe::OwnedKey, "runner.sunny,cup.amber");
    // No frame runs between these calls and the checks below, so the new looks must be applied
    // within the call itself.
    Wardrobe::Wear(*catalog, Item("runner.sunny"));
    Wardrobe::Wear(*catalog, Item("cup.amber"));
    EXPECT_EQ(body.MaterialFor(0), sunnySkin.get());
    EXPECT_TRUE(hatObject.ActiveSelf());
    EXPECT_EQ(hat.GetMesh(), hatMesh.get());
    // The colour is copied into the one material that the cups share; the material itself is not
    // exchanged, so whatever already uses it changes too.
    EXPECT_EQ(glass->color, amberGlass->color) << "the shared glass of every cup";

    Wardrobe::Wear(*catalog, Item("runner.classic"));
    Wardrobe::Wear(*catalog, Item("cup.clear"));
    // The classic entry has no skin of its own, so the outfit must put back the one it found at
    // the start, not keep the last one worn.
    EXPECT_EQ(body.MaterialFor(0), authoredSkin.get());
    EXPECT_FALSE(hatObject.ActiveSelf());
    EXPECT_EQ(glass->color, Engine::Color(0.7f, 0.85f, 1.0f, 0.4f)) << "the glass as authored";

    // The shared glass is left as authored when the run ends.
    Wardrobe::Wear(*catalog, Item("cup.amber"));
    // The amber cup is still the stored choice, so the colour can come back only because
    // GlassStyle undoes its change as it is destroyed. The material outlives the component, and a
    // tint left in it would be taken for the authored colour next time.
    scene->DestroyImmediate(style);
    EXPECT_EQ(glass->color, Engine::Color(0.7f, 0.85f, 1.0f, 0.4f));
}

} // namespace
