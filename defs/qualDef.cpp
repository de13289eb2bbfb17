// The qualitative definition base: fixed outcomes True and False and the CPT
// laid out column by column from the derived class's cell probabilities.
#include "defs/qualDef.h"

namespace {

ZUN_idArray MakeTrueFalseIds() {
    ZUN_idArray ids;
    ids.Add("True");
    ids.Add("False");
    return ids;
}

}  // namespace

ZUN_qualDef::ZUN_qualDef(ZUN_network* network, int handle) : ZUN_lazyDef(network, handle, &DefaultOutcomeIds()) {}

ZUN_qualDef::ZUN_qualDef(const ZUN_nodeDefParts& parts) : ZUN_lazyDef(parts) {}

ZUN_qualDef::ZUN_qualDef(const ZUN_qualDef& other, ZUN_network* target) : ZUN_lazyDef(other, target) {}

ZUN_qualDef::~ZUN_qualDef() = default;

const ZUN_idArray& ZUN_qualDef::DefaultOutcomeIds() {
    // Built once on first use and never changed afterwards.
    static const ZUN_idArray ids = MakeTrueFalseIds();
    return ids;
}

bool ZUN_qualDef::CanBuildFromParts(const ZUN_nodeDefParts& parts) {
    return parts.GetOutcomeIds() == nullptr || parts.GetOutcomeIds()->GetSize() == 2;
}

int ZUN_qualDef::CurrentParentCount() const { return IsNodeOfNetwork() ? GetParents().GetSize() : 0; }

int ZUN_qualDef::OnParentChanged(int parent) {
    const int position = FindParentPosition(parent);
    if (position >= 0) InvalidateCpt();
    return position;
}

int ZUN_qualDef::ComputeCpt() {
    ZUN_doubleMatrix& cpt = Cpt();
    const int dimensions = CurrentParentCount() + 1;
    if (cpt.GetNumberOfDimensions() != dimensions) {
        // Every parent of a qualitative node has two states, and so has the node.
        ZUN_intArray sizes;
        for (int d = 0; d < dimensions; ++d) sizes.Add(2);
        const int status = cpt.Setup(sizes.Items(), sizes.GetSize());
        if (status != 0) return status;
    }
    // Columns in storage order: the parent coordinates step like an odometer,
    // the last parent fastest, while the own coordinate stays 0.
    ZUN_intArray coordinates;
    for (int d = 0; d < dimensions; ++d) coordinates.Add(0);
    const ZUN_intArray& sizes = cpt.GetSizes();
    double* cells = cpt.GetItems();
    const int count = cpt.GetSize();
    for (int i = 0; i < count; i += 2) {
        const double p = GetCellProbability(coordinates);
        cells[i] = p;
        cells[i + 1] = 1.0 - p;
        for (int d = dimensions - 2; d >= 0; --d) {
            if (++coordinates[d] < sizes[d]) break;
            coordinates[d] = 0;
        }
    }
    return 0;
}
