package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static velom.Annotations.GROUP;
import static velom.Annotations.INNER;
import static velom.Annotations.MAIN;
import static velom.Annotations.SITE;

import java.awt.Color;
import java.awt.Rectangle;
import java.util.ArrayList;
import java.util.List;
import velom.Annotations.Call;
import org.junit.jupiter.api.Test;

/**
 * Drawing, grouping and annotating leave inference alone: after any of these calls, accepted or
 * refused, the beliefs are still valid and the same, and the error log still holds what it held.
 */
class AnnotationEffectsTest {
    static final TextBox BOX = new TextBox("Box", new Rectangle(1, 2, 3, 4));
    static final UserProperty[] PROPERTIES = {new UserProperty("Key", "v")};
    static final DocItemInfo[] ITEMS = {SITE};

    /** One call of every method; the refused ones are marked. */
    static final Call[] CALLS = {
        n -> n.setNodePosition(0, 1, 2, 3, 4), n -> n.getNodePosition(0), n -> n.isNodeChartEnabled(0),
        n -> n.setNodeChartEnabled(0, true), n -> n.setNodeChartSize(0, 5, 5), n -> n.getNodeChartSize(0),
        n -> n.setNodeBgColor(0, Color.RED), n -> n.getNodeBgColor(0), n -> n.setNodeTextColor(0, Color.RED),
        n -> n.getNodeTextColor(0), n -> n.setNodeBorderColor(0, Color.RED), n -> n.getNodeBorderColor(0),
        n -> n.setNodeBorderWidth(0, 2), n -> n.getNodeBorderWidth(0), n -> n.setNodeBgColor(0, null) /* refused */,
        n -> n.getSubmodel("Group"), Network::getMainSubmodel, Network::getMainSubmodelId, Network::getFirstSubmodel,
        n -> n.getNextSubmodel(MAIN), Network::getSubmodelCount, n -> n.addSubmodel(MAIN, "New"),
        n -> n.addSubmodel(MAIN, "Group") /* refused */, n -> n.deleteSubmodel(GROUP),
        n -> n.deleteSubmodel(MAIN) /* refused */, n -> n.setSubmodelId(GROUP, "Renamed"), n -> n.getSubmodelId(GROUP),
        n -> n.setSubmodelName(GROUP, "Name"), n -> n.getSubmodelName(GROUP), n -> n.setSubmodelDescription(GROUP, "D"),
        n -> n.setSubmodelDescrpition("Group", "D"), n -> n.getSubmodelDescription(GROUP),
        n -> n.setSubmodelOfNode(GROUP, 0), n -> n.setSubmodelOfSubmodel(MAIN, INNER),
        n -> n.setSubmodelOfSubmodel(INNER, GROUP) /* refused */, n -> n.getSubmodelOfNode(0),
        n -> n.getSubmodelOfSubmodel(INNER), n -> n.getSubmodelPosition(GROUP), n -> n.setSubmodelPosition(GROUP, 0, 0, 9, 9),
        n -> n.getTextBoxCount(GROUP), n -> n.getTextBox(GROUP, 0), n -> n.setTextBox(GROUP, 0, BOX),
        n -> n.addTextBox(MAIN, BOX), n -> n.deleteTextBox(GROUP, 1), n -> n.getTextBox(MAIN, 0) /* refused */,
        Network::getUserProperties, n -> n.setUserProperties(PROPERTIES),
        n -> n.setUserProperties(new UserProperty[] {PROPERTIES[0], PROPERTIES[0]}) /* refused */,
        n -> n.getNodeUserProperties(0), n -> n.setNodeUserProperties(0, PROPERTIES), n -> n.getNodeDocumentation(0),
        n -> n.setNodeDocumentation(0, ITEMS), n -> n.getOutcomeDocumentation(0, 1), n -> n.setOutcomeDocumentation(0, 1, ITEMS),
    };

    static List<Object> beliefs(Network net) {
        List<Object> beliefs = new ArrayList<>();
        for (int h : net.getAllNodes()) {
            beliefs.add(net.isValueValid(h));
            if (h != 3) beliefs.add(List.of(net.getNodeValue(h)[0], net.getNodeValue(h)[1]));
        }
        return beliefs;
    }

    @Test
    void beliefsAndTheLogOutliveEveryCall() {
        for (int i = 0; i < CALLS.length; i++) {
            Call call = CALLS[i];
            try (Network net = Annotations.fixture()) {
                net.setNodeDefinition(0, new double[] {0.25, 0.75});
                net.updateBeliefs();
                List<Object> before = beliefs(net);
                // Leaves "Unknown File Format" in the log.
                assertThrows(VELOMException.class, () -> net.writeFile("out"));
                try {
                    call.accept(net);
                } catch (VELOMException refused) {
                    // The refused calls are there for what they leave, not for their message.
                } catch (Throwable other) {
                    throw new AssertionError("call " + i, other);
                }
                assertEquals(before, beliefs(net), "call " + i);
                // Marginalising A, the parent of a utility node, fails with the whole log.
                VELOMException e = assertThrows(VELOMException.class, () -> net.marginalizeNode(0), "call " + i);
                assertEquals("VELOM error -51 in function MarginalizeNode. \n"
                    + String.format(MessagesTest.UNKNOWN_WRITE, "out"), e.getMessage(), "call " + i);
            }
        }
    }
}
