// A seeded random level of buildings for the served-lists cache: servers of four kinds with
// 8-point serve polygons, apartments, shops and empty places scattered over 1000 x 1000, registered
// with their servers as the level's set-up does; and the building side of one recalculation.
#pragma once

#include "engine/core/Random.h"
#include "game/world/ServeAreas.h"
#include "tests/game/world/BuildingTestSupport.h"

#include <cmath>
#include <optional>
#include <vector>

struct RandomTown : BuildingWorld
{
    // The seed fixes every draw, so two towns built with the same seed and counts match. Buildings
    // below serverCount become servers of kind i % 4; the defaults give each kind three.
    RandomTown(u32 seed, s32 buildingCount = 60, s32 serverCount = 12)
    {
        random.seed(seed);
        // Kinds 0 and 3 both serve "Inn", with different bonuses.
        static const char* serveNames[4] = {"Inn", "Bath", "Tower", "Inn"};
        for (int kind = 0; kind < 4; ++kind)
        {
            std::string name = "Server" + std::to_string(kind);
            BaseNode* serverTemplate = addTemplate(name.c_str(), Vector3(30, 30, 0));
            PolygonNode* polygon = new PolygonNode(ContentRef(), serverTemplate, nullptr);
            polygon->drop();
            polygon->setName(NameId("ServeAreaPolygon"));
            Array<Vector2> points;
            for (int i = 0; i < 8; ++i)
            {
                // Each vertex lies at a random radius of 120 to 260 around (15, 15), the middle of
                // the 30 x 30 template bounds.
                f32 angle = f32(i) * 0.785398f;
                f32 radius = random.nextFloatInRange(120.0f, 260.0f);
                points.append(Vector2(15 + radius * std::cos(angle), 15 + radius * std::sin(angle)));
            }
            polygon->setVertices(points);
            // Kind k gets IncomeBonus k + 1 and GuestsAddBonus k; for kind 2 that is "3" and "2".
            std::string areas =
                serveAreaXml(serveNames[kind], "IncomeBonus=\"" + std::to_string(kind + 1) +
                                                   "\" GuestsAddBonus=\"" + std::to_string(kind) +
                                                   "\" BrokenIncomeBonus=\"1\" ServeIncomeGold=\"0.3\"");
            // Kind 1 alone gets a second Bath area.
            if (kind == 1)
                areas += serveAreaXml("Bath", "IncomeBonus=\"2\" ServeIncome=\"1.5\"");
            serverDescriptions.push_back(describe("<Name Value=\"" + name +
                                                  "\"/><Type Value=\"Service\"/><Level Value=\"1\"/>"
                                                  "<ServeName Value=\"" +
                                                  serveNames[kind] + "\"/>" + areas));
        }
        // House2 has no building at first; shuffle uses its description for level previews.
        for (const char* name : {"House1", "House2", "Shop1", "BuildingPlace"})
            addTemplate(name);
        house = describe("<Name Value=\"House1\"/><Type Value=\"Apartment\"/><Level Value=\"1\"/>"
                         "<IncomeGold Value=\"7\"/><GuestsCount Value=\"5\"/>");
        bigHouse = describe("<Name Value=\"House2\"/><Type Value=\"Apartment\"/><Level Value=\"2\"/>"
                            "<IncomeGold Value=\"11\"/><GuestsCount Value=\"9\"/>");
        shop = describe("<Name Value=\"Shop1\"/><Type Value=\"Commercial\"/><Level Value=\"1\"/>"
                        "<IncomeGold Value=\"4\"/><GuestsCount Value=\"3\"/>");
        place = describe("<Name Value=\"BuildingPlace\"/>");
        // Servers are chosen first, then i % 3 == 0 shops, then i % 7 == 0 places, then houses;
        // with 12 servers, i = 21 is a shop, 14 a place and 13 a house.
        for (s32 i = 0; i < buildingCount; ++i)
        {
            GBuildingNode* building = add(("B" + std::to_string(i)).c_str(), randomPosition());
            building->setReachable(true);
            if (i < serverCount)
            {
                s32 kind = i % 4;
                give(building, serverDescriptions[kind], ("Server" + std::to_string(kind)).c_str());
            }
            else if (i % 3 == 0)
                give(building, shop, "Shop1");
            else if (i % 7 == 0)
                give(building, place, "BuildingPlace");
            else
                give(building, house, "House1");
            // Problem 1 is set on i = 5, 16, 27 and so on; action state 8 on i = 4, 17, 30 and so
            // on.
            if (i % 11 == 5)
                building->setProblem(1, true);
            if (i % 13 == 4)
                building->setActionState(8, nullptr);
            all.push_back(building);
        }
        // Claims run only after bind and after every building exists, so the order of creation
        // does not limit what a server sees.
        bind();
        for (GBuildingNode* building : all)
            building->claimServedBuildings();
    }

    Vector3 randomPosition()
    {
        return Vector3(random.nextFloatInRange(0, 1000), random.nextFloatInRange(0, 1000), 0);
    }

    // Moves, hides and previews some buildings; transforms are brought up to date.
    void shuffle()
    {
        // Picks may repeat, so fewer than eight buildings can move.
        for (int i = 0; i < 8; ++i)
            all[u32(random.nextIntInRange(0, s32(all.size()) - 1))]->setPosition(randomPosition());
        all[u32(random.nextIntInRange(0, s32(all.size()) - 1))]->setVisible(false);
        for (GBuildingNode* building : all)
        {
            // Each building described as a house has a one-in-ten chance of a preview.
            if (building->getDescription() == house.get() && random.nextIntInRange(0, 9) == 0)
                building->showLevelPreview(bigHouse.get());
        }
        // The refresh and transform update let the moves above count in the next pass.
        level->refreshIfDirty();
        level->updateAbsoluteTransform();
    }

    // The same generator continues into shuffle, so shuffle's results depend on the constructor's
    // draws.
    CRandom random;
    std::vector<GBuildingNode*> all;
    std::vector<RefPtr<BuildingDescription>> serverDescriptions;
    RefPtr<BuildingDescription> house;
    RefPtr<BuildingDescription> bigHouse;
    RefPtr<BuildingDescription> shop;
    RefPtr<BuildingDescription> place;
};

// The building side of one recalculation: every active building's bonuses, then its income and
// guests; the results in building order (income, guests, income bonus, guests bonus).
inline std::vector<s32> recalculationPass(GGameLevelScene* level, bool cached)
{
    // The ServedPass exists only when cached and lasts until return, covering both loops.
    std::optional<ServedPass> pass;
    if (cached)
        pass.emplace(level);
    // Every bonus is recomputed before any income is read, so incomes use current bonuses.
    for (GBuildingNode* building : level->getActiveBuildings())
        building->recomputeBonuses();
    std::vector<s32> results;
    for (GBuildingNode* building : level->getActiveBuildings())
    {
        results.push_back(building->computeIncome());
        results.push_back(building->getGuestsCount());
        results.push_back(building->getIncomeBonus());
        results.push_back(building->getGuestsBonus());
    }
    return results;
}
