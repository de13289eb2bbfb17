// The expected utilities of a multi-attribute utility node, combined from its
// attribute parents' expected utilities at every coordinate of its value.
#include <string>
#include <vector>

#include "core/numbers.h"
#include "core/status.h"
#include "defs/expectedUtility.h"
#include "defs/mau.h"
#include "defs/mauRowValue.h"
#include "network/network.h"
#include "network/node.h"

namespace {

// One attribute parent's value and, for each node indexing it, the position
// of that node among the MAU value's indexing nodes.
struct AttributeSource {
    const ZUN_doubleMatrix* matrix;
    std::string id;
    ZUN_intArray positions;
};

}  // namespace

int ZUN_mauExpectedUtility::Combine() {
    ZUN_network* network = GetNetwork();
    const ZUN_node* node = network != nullptr ? network->GetNode(GetHandle()) : nullptr;
    if (node == nullptr || node->GetDefinition()->GetType() != ZUN_MAU) return ZUN_WRONG_NODE_TYPE;
    const auto& definition = static_cast<const ZUN_mau&>(*node->GetDefinition());
    const ZUN_intArray& indexing = GetIndexingParents();
    ZUN_doubleMatrix& matrix = Matrix();
    if (matrix.GetNumberOfDimensions() != indexing.GetSize() + 1) return ZUN_OUT_OF_RANGE;

    // Decision parents: their position among the indexing nodes, or -1 when
    // the value is not indexed by them; then the state is the observed one
    // (the first without evidence), read once here.
    ZUN_intArray decisions, fixedStates;
    for (int parent : node->GetParents()) {
        const ZUN_node& parentNode = *network->GetNode(parent);
        if (parentNode.GetDefinition()->GetType() != ZUN_LIST) continue;
        const int position = indexing.IndexOf(parent);
        const int evidence = position >= 0 ? 0 : parentNode.GetValue()->GetEvidence();
        decisions.Add(position);
        fixedStates.Add(evidence >= 0 ? evidence : 0);
    }
    // Attribute parents. A parent indexed by a node this value is not indexed
    // by has no state to be read at: the combination is refused.
    std::vector<AttributeSource> sources;
    for (int parent : node->GetParents()) {
        const ZUN_node& parentNode = *network->GetNode(parent);
        const ZUN_nodeVal& value = *parentNode.GetValue();
        if (value.GetType() != ZUN_EXPECTEDUTILITY && value.GetType() != ZUN_MAUEXPECTEDUTILITY) continue;
        AttributeSource source{value.GetMatrix(), parentNode.GetId(), ZUN_intArray()};
        for (int h : value.GetIndexingParents()) {
            const int position = indexing.IndexOf(h);
            if (position < 0) return ZUN_OUT_OF_RANGE;
            source.positions.Add(position);
        }
        if (source.matrix->GetNumberOfDimensions() != source.positions.GetSize() + 1) return ZUN_OUT_OF_RANGE;
        sources.push_back(std::move(source));
    }

    ZUN_mauRowValue rowValue(definition, decisions.GetSize());
    const ZUN_intArray& rowStrides = rowValue.RowStrides();
    std::vector<std::string> ids;
    for (const AttributeSource& source : sources) ids.push_back(source.id);

    std::vector<double> utilities(sources.size());
    ZUN_matrixCursor cursor(matrix);
    cursor.GoFirst();
    do {
        const ZUN_intArray& coordinates = cursor.GetCoordinates();
        bool undefined = false;
        for (size_t i = 0; i < sources.size(); ++i) {
            const AttributeSource& source = sources[i];
            int index = 0;
            for (int k = 0; k < source.positions.GetSize(); ++k)
                index += coordinates[source.positions[k]] * source.matrix->GetStrides()[k];
            utilities[i] = (*source.matrix)[index];
            undefined |= utilities[i] == ZUN_UNDEFINED_MARKER;
        }
        int row = 0;
        for (int k = 0; k < decisions.GetSize() && k < rowStrides.GetSize(); ++k) {
            const int d = decisions[k];
            row += (d >= 0 ? coordinates[d] : fixedStates[k]) * rowStrides[k];
        }
        matrix[cursor.GetIndex()] = undefined ? ZUN_UNDEFINED_MARKER : rowValue.At(row, ids, utilities);
    } while (cursor.Next(matrix) == 0);
    return 0;
}
