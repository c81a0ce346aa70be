#include "tools/kitgen/ObjectDocuments.h"

#include "tools/kitgen/XmlText.h"

namespace
{
void value(XmlText& xml, const std::string& name, const std::string& v)
{
    xml.leaf(name, {{"Value", v}});
}

// One order kind with its time, workers and costs, and the title of its hint.
void action(XmlText& xml, const std::string& name, int time, int workers,
            const std::vector<std::pair<std::string, int>>& costs)
{
    xml.open(name);
    value(xml, "Description", "%Order_" + name + "%");
    value(xml, "Time", std::to_string(time));
    value(xml, "Workers", std::to_string(workers));
    // A cost of nothing is left out: the hints show no empty cells for it.
    for (const auto& [resource, amount] : costs)
        if (amount != 0)
            value(xml, resource, std::to_string(amount));
    xml.close();
}

void buildings(KitOutput& out)
{
    XmlText xml;
    xml.open("ObjectsConfiguration");

    // The empty place every building stands on and returns to when destroyed.
    xml.open("Building");
    value(xml, "Name", "BuildingPlace");
    value(xml, "Type", "BuildingPlace");
    value(xml, "Level", "0");
    value(xml, "DisplayName", "Building_BuildingPlace");
    value(xml, "Description", "%Building_BuildingPlace_Desc%");
    value(xml, "CanBeDestroyed", "false");
    xml.close();

    // The major office hires workers: its one produce item has a button. It earns nothing: a level
    // starts an office's income task only with a stage's buildings group, which level 1 has not, so
    // any "IncomeGold" here would show on the goals page and never be paid. A worker costs more than
    // half of level 1's starting gold: hiring before anything earns leaves enough for the cottages'
    // gold and a repair, where two hires would spend it all with nothing to earn more.
    xml.open("Building");
    value(xml, "Name", "MajorOffice");
    value(xml, "Type", "MajorOffice");
    value(xml, "Level", "1");
    value(xml, "DisplayName", "Building_MajorOffice");
    value(xml, "Description", "%Building_MajorOffice_Desc%");
    value(xml, "CanBeDestroyed", "false");
    value(xml, "Workers", "3");
    value(xml, "IncomeGold", "0");
    xml.open("ProduceItems");
    xml.open("Item", {{"Button", "HireWorkerButton"}});
    value(xml, "Workers", "1");
    value(xml, "Time", "8000");
    xml.leaf("RequiredResource", {{"Name", "Gold"}, {"Value", "60"}});
    xml.close();
    xml.close();
    xml.close();

    // A cottage in two levels. Materials, which nothing earns, go only into building: a cottage on
    // each of level 1's three plots and one stone cottage take the 120 the level starts with, so the
    // upgrade its goals ask for stays affordable whatever is built first. Repairs cost gold, which
    // the cottages' income (outside a serve area a fifth of "IncomeGold", rounded) brings back, so a
    // broken house can always be mended.
    const struct
    {
        const char* name;
        const char* level;
        const char* next;
        int buildGold, buildMaterials, repairGold, repairMaterials, incomeGold, guests;
    } cottages[] = {{"Cottage1", "1", "Cottage2", 10, 30, 5, 0, 50, 4},
                    {"Cottage2", "2", nullptr, 0, 30, 10, 0, 100, 8}};
    for (const auto& cottage : cottages)
    {
        xml.open("Building");
        value(xml, "Name", cottage.name);
        value(xml, "Type", "Apartment");
        value(xml, "Level", cottage.level);
        value(xml, "DisplayName", std::string("Building_") + cottage.name);
        value(xml, "Description", std::string("%Building_") + cottage.name + "_Desc%");
        value(xml, "ButtonTemplate", std::string("Build") + cottage.name + "Button");
        if (cottage.next)
        {
            xml.open("Upgrades");
            value(xml, "NextLevelName", cottage.next);
            xml.close();
        }
        action(xml, "Build", 6000, 2, {{"Gold", cottage.buildGold}, {"Materials", cottage.buildMaterials}});
        action(xml, "Repair", 3000, 1, {{"Gold", cottage.repairGold}, {"Materials", cottage.repairMaterials}});
        value(xml, "Income", "30");
        value(xml, "IncomeGold", std::to_string(cottage.incomeGold));
        value(xml, "GuestsCount", std::to_string(cottage.guests));
        value(xml, "GuestsBonus", "1.0");
        value(xml, "WorkerWorkStates", "Hammer");
        xml.close();
    }
    xml.close();
    out.addText("levels/common/BuildingsConfiguration.xml", xml.str());
}

void workers(KitOutput& out)
{
    XmlText xml;
    xml.open("ObjectsConfiguration");
    xml.open("Worker");
    value(xml, "Name", "Worker1");
    value(xml, "Velocity", "260");
    value(xml, "MinimumVelocity", "100");
    value(xml, "MaximumVelocity", "300");
    xml.close();
    xml.close();
    out.addText("levels/common/WorkersConfiguration.xml", xml.str());
}

void market(KitOutput& out)
{
    XmlText xml;
    xml.open("ObjectsConfiguration");
    xml.close();
    out.addText("levels/common/MarketConfiguration.xml", xml.str());
}

// The four build lists of the game-play scene, at most six buttons each.
void tabs(KitOutput& out)
{
    XmlText xml;
    xml.open("TabsConfiguration");
    const std::vector<std::pair<std::string, std::vector<std::string>>> lists = {
        {"Apartment", {"Cottage1"}}, {"Commercial", {}}, {"Service", {}}, {"Municipal", {}}};
    for (const auto& [type, entries] : lists)
    {
        xml.open("Tab", {{"Type", type}});
        for (const std::string& entry : entries)
            xml.leaf("Button", {{"Template", entry}});
        xml.close();
    }
    xml.close();
    out.addText("scenes/TabsConfiguration.xml", xml.str());
}
} // namespace

const std::vector<std::pair<std::string, std::string>>& objectDocumentTexts()
{
    static const std::vector<std::pair<std::string, std::string>> texts = {
        {"Building_BuildingPlace", "Building site"},
        {"Building_MajorOffice", "Town hall"},
        {"Building_Cottage1", "Cottage"},
        {"Building_Cottage2", "Stone cottage"},
        {"Building_BuildingPlace_Desc", "An empty plot: choose what to build here."},
        {"Building_MajorOffice_Desc", "The town hall hires workers and sends them out to build and mend."},
        {"Building_Cottage1_Desc", "A small timber cottage. Its family pays a little gold now and then."},
        {"Building_Cottage2_Desc", "A roomy stone cottage for a bigger family, paying more gold."},
        {"Order_Build", "Build"},
        {"Order_Repair", "Repair"},
    };
    return texts;
}

void makeObjectDocuments(KitOutput& out)
{
    buildings(out);
    workers(out);
    market(out);
    tabs(out);
}
