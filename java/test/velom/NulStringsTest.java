package velom;

import static velom.Refusals.row;

import java.util.Arrays;
import org.junit.jupiter.api.Test;
import velom.learning.BkKnowledge;
import velom.learning.DataSet;
import velom.learning.NaiveBayes;
import velom.learning.TAN;

/** A Java string holding U+0000 would reach the engine cut short: every native method refuses it, changing nothing. */
class NulStringsTest {
    static final String NUL = "nul\0inside";

    static String refusal(String method) {
        return "A string argument of " + method + " holds the character U+0000, which no native text can hold";
    }

    @Test
    void everyKindOfStringArgumentHoldingNulIsRefused() {
        try (Network net = Fixtures.networkOf("A", "B"); DataSet data = new DataSet(); BkKnowledge bk = new BkKnowledge();
            TAN tan = new TAN(); NaiveBayes nb = new NaiveBayes()) {
            net.addArc(0, 1);
            int group = net.addSubmodel(net.getMainSubmodel(), "Group");
            data.addIntVariable("V", -1);
            data.setStateNames(0, new String[] {"x", "y"});
            bk.addVariable("V");
            tan.setClassVariableId("V");
            net.setNodeDocumentation(0, new DocItemInfo[] {new DocItemInfo("kept", "kept.txt")});
            Refusals.check(() -> net.writeString() + Arrays.toString(net.getNodeDocumentation(0)) + data.getVariableId(0) + Arrays.toString(data.getStateNames(0))
                    + bk.getVariableCount() + tan.getClassVariableId() + nb.getClassVariableId(),
                // Texts stored as they are, identifiers, lookups by id and whole documents.
                row("node name", () -> net.setNodeName(0, NUL), refusal("Network.setNodeName")),
                row("node name by id", () -> net.setNodeName("A", NUL), refusal("Network.setNodeName")),
                row("node id given", () -> net.setNodeName(NUL, "x"), refusal("Network.setNodeName")),
                row("network name", () -> net.setName(NUL), refusal("Network.setName")),
                row("description", () -> net.setNodeDescription(1, "a\0"), refusal("Network.setNodeDescription")),
                row("new node", () -> net.addNode(NodeType.CPT.code(), "C\0"), refusal("Network.addNode")),
                row("node id", () -> net.setNodeId(0, NUL), refusal("Network.setNodeId")),
                row("lookup", () -> net.getNode("A\0"), refusal("Network.getNode")),
                row("outcome id", () -> net.setOutcomeId(0, 0, "State0\0"), refusal("Network.setOutcomeId")),
                row("outcome ids array", () -> net.setOutcomes(0, new String[] {"a", "b\0"}, new int[] {0, 1}),
                    refusal("Network.setOutcomes")),
                row("user property", () -> net.setNodeUserProperties(0, new UserProperty[] {new UserProperty("p", NUL)}),
                    refusal("Network.setNodeUserProperties")),
                row("second document item", () -> net.setNodeDocumentation(0, new DocItemInfo[] {
                    new DocItemInfo("a", "b"), new DocItemInfo("c", "d\0")}), refusal("Network.setNodeDocumentation")),
                row("submodel name", () -> net.setSubmodelName(group, NUL), refusal("Network.setSubmodelName")),
                row("submodel id given", () -> net.setSubmodelName("Group\0", "x"), refusal("Network.setSubmodelName")),
                row("document", () -> net.readString("<\0>"), refusal("Network.readString")),
                row("file path", () -> net.writeFile("out\0.xzun"), refusal("Network.writeFile")),
                row("node ids array", () -> net.annealedMap(new String[] {"A", "B\0"}, null), refusal("Network.annealedMap")),
                // The learning classes go through the same conversion.
                row("data variable", () -> data.addIntVariable(NUL, -1), refusal("DataSet.addIntVariable")),
                row("state names", () -> data.setStateNames(0, new String[] {"x", "y\0"}), refusal("DataSet.setStateNames")),
                row("data lookup", () -> data.findVariable("V\0"), refusal("DataSet.findVariable")),
                row("knowledge", () -> bk.addForcedArc("V", "V\0"), refusal("BkKnowledge.addForcedArc")),
                row("class variable", () -> tan.setClassVariableId("V\0"), refusal("TAN.setClassVariableId")),
                row("naive class variable", () -> nb.setClassVariableId(NUL), refusal("NaiveBayes.setClassVariableId")));
        }
    }
}
