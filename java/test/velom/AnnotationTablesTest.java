package velom;

import static org.junit.jupiter.api.Assertions.assertThrows;
import static velom.Annotations.GROUP;
import static velom.Annotations.INNER;
import static velom.Annotations.MAIN;
import static velom.Annotations.MANUAL;
import static velom.Annotations.SITE;
import static velom.Annotations.assertReadings;
import static velom.Annotations.assertRefusals;
import static velom.Annotations.stored;

import java.awt.Color;
import java.awt.Dimension;
import java.awt.Rectangle;
import java.util.List;
import org.junit.jupiter.api.Test;
import velom.Annotations.Reading;
import velom.Annotations.Refusal;

/**
 * Readings and refusals of node appearance, text boxes, user properties and documentation, each
 * table on fresh copies of the shared fixture.
 */
class AnnotationTablesTest {
    static final int UNSET = -2147483647;
    static final TextBox LABEL = new TextBox("Label ä", new Rectangle(10, 20, 31, 41));
    static final UserProperty AUTHOR = new UserProperty("Author", "Ann");
    static final UserProperty EMPTY = new UserProperty("Note", "");
    static final DocItemInfo OTHER = new DocItemInfo("Manual", "docs/b.pdf");

    /** A property read with the field ids of the first element's class. */
    static final class Tagged extends UserProperty {
        Tagged(String name, String value) {
            super(name, value);
        }
    }

    static List<Object> all(Object[]... arrays) {
        return java.util.Arrays.stream(arrays).map(a -> (Object) List.of(a)).toList();
    }

    @Test
    void nodeAppearanceReadings() {
        assertReadings(
            // B was never touched.
            new Reading(new Rectangle(-38, -18, 76, 36), n -> n.getNodePosition(2)),
            new Reading(List.of(new Color(229, 246, 247), Color.BLACK, new Color(0, 0, 187), 1, false,
                new Dimension(UNSET, UNSET)), n -> List.of(n.getNodeBgColor("B"), n.getNodeTextColor(2),
                n.getNodeBorderColor(2), n.getNodeBorderWidth("B"), n.isNodeChartEnabled(2), n.getNodeChartSize(2))),
            // The file lists the main submodel, Group and Inner, then A, B and U. A's (10, 20, 75, 35) is
            // kept as centre (47, 37): 10 + 75 / 2 and 20 + 35 / 2.
            new Reading(List.of(new Rectangle(10, 20, 75, 35), "47 37"),
                n -> List.of(n.getNodePosition("A"), stored(n, "CENTER").get(3))),
            new Reading(List.of(new Rectangle(0, 0, -5, -5), "-2 -2"), n -> {
                n.setNodePosition(0, 0, 0, -5, -5);
                return List.of(n.getNodePosition(0), stored(n, "CENTER").get(3));
            }),
            new Reading(new Rectangle(-7, 3, 1, 0), n -> {
                n.setNodePosition("B", -7, 3, 1, 0);
                return n.getNodePosition(2);
            }),
            // Red in the lowest byte: 0x563412; the alpha of the Java colour is dropped.
            new Reading(List.of(new Color(0x12, 0x34, 0x56), 0xff, String.valueOf(0x563412)), n -> {
                n.setNodeBgColor(0, new Color(0x12, 0x34, 0x56, 128));
                Color back = n.getNodeBgColor(0);
                return List.of(back, back.getAlpha(), stored(n, "COLOR").get(3));
            }),
            new Reading(List.of(String.valueOf(0xccbbaa), String.valueOf(0x010203), new Color(3, 2, 1)), n -> {
                n.setNodeTextColor(2, new Color(0xaabbcc));
                n.setNodeBorderColor("B", new Color(3, 2, 1));
                return List.of(stored(n, "FONTCOLOR").get(4), stored(n, "BORDERCOLOR").get(4), n.getNodeBorderColor(2));
            }),
            // No range checks: any width and chart size is kept, and the flag goes on and off.
            new Reading(List.of(-4, new Dimension(0, UNSET), true, false), n -> {
                n.setNodeBorderWidth("A", -4);
                n.setNodeChartSize(0, 0, UNSET);
                n.setNodeChartEnabled("A", true);
                boolean on = n.isNodeChartEnabled(0);
                n.setNodeChartEnabled(0, false);
                return List.of(n.getNodeBorderWidth(0), n.getNodeChartSize("A"), on, n.isNodeChartEnabled("A"));
            }));
    }

    @Test
    void nodeAppearanceRefusals() {
        Color red = Color.RED;
        assertRefusals(
            new Refusal("Invalid node handle: 1", 0, n -> n.setNodePosition(1, 0, 0, 1, 1), n -> n.getNodePosition(1),
                n -> n.setNodeChartEnabled(1, true), n -> n.setNodeChartSize(1, 1, 1), n -> n.isNodeChartEnabled(1),
                // The node is checked before the colour.
                n -> n.setNodeBgColor(1, null), n -> n.getNodeTextColor(1), n -> n.setNodeBorderWidth(1, 3)),
            new Refusal("Invalid node handle: 4", 0, n -> n.getNodeChartSize(4), n -> n.setNodeBorderColor(4, red),
                n -> n.getNodeBorderWidth(4), n -> n.getNodeBgColor(4)),
            new Refusal("Invalid node handle: -1", 0, n -> n.setNodeTextColor(-1, red), n -> n.getNodeBorderColor(-1)),
            new Refusal("Invalid node identifier: 'Gone'", 0, n -> n.setNodeTextColor("Gone", red),
                n -> n.isNodeChartEnabled("Gone"), n -> n.setNodePosition("Gone", 1, 1, 1, 1)),
            new Refusal("Invalid node identifier: null", 0, n -> n.getNodeBgColor((String) null),
                n -> n.setNodeChartSize((String) null, 1, 1)),
            new Refusal("Color cannot be null", 0, n -> n.setNodeBgColor(0, null), n -> n.setNodeTextColor("A", null),
                n -> n.setNodeBorderColor(2, null)));
    }


    @Test
    void textBoxReadings() {
        assertReadings(
            new Reading(List.of(0, 2, new TextBox("Second", new Rectangle(5, 50, 41, 21))),
                n -> List.of(n.getTextBoxCount(MAIN), n.getTextBoxCount("Group"), n.getTextBox(GROUP, 1))),
            // (10, 20, 31, 41) is kept as centre (25, 40); the box comes back unchanged.
            new Reading(List.of(LABEL, LABEL, 1, "25 40 31 41"), n -> {
                n.addTextBox("Inner", LABEL);
                return List.of(n.getTextBox(INNER, 0), n.getTextBox("Inner", 0), n.getTextBoxCount(INNER),
                    stored(n, "SCREENCOMMENT").get(2));
            }),
            // Deleting index 0 of three moves the others down.
            new Reading(List.of(2, new TextBox("Second", new Rectangle(5, 50, 41, 21)), LABEL), n -> {
                n.addTextBox(GROUP, LABEL);
                n.deleteTextBox("Group", 0);
                return List.of(n.getTextBoxCount(GROUP), n.getTextBox(GROUP, 0), n.getTextBox(GROUP, 1));
            }),
            new Reading(List.of(new TextBox("", new Rectangle(-3, -3, -7, 0)), 2), n -> {
                n.setTextBox(GROUP, 1, new TextBox("", new Rectangle(-3, -3, -7, 0)));
                return List.of(n.getTextBox("Group", 1), n.getTextBoxCount(GROUP));
            }));
    }

    @Test
    void textBoxRefusals() {
        assertRefusals(
            new Refusal("Invalid textbox index: 0", 0, n -> n.getTextBox(MAIN, 0), n -> n.deleteTextBox(INNER, 0),
                n -> n.setTextBox(MAIN, 0, LABEL)),
            new Refusal("Invalid textbox index: 2", 0, n -> n.getTextBox("Group", 2), n -> n.deleteTextBox(GROUP, 2),
                // The index is checked before the box.
                n -> n.setTextBox(GROUP, 2, null)),
            new Refusal("Negative textbox index", 0, n -> n.getTextBox(GROUP, -1), n -> n.deleteTextBox("Group", -1),
                n -> n.setTextBox(MAIN, -1, LABEL)),
            new Refusal("Invalid submodel handle: " + (MAIN + 3), 0, n -> n.getTextBoxCount(MAIN + 3),
                n -> n.addTextBox(MAIN + 3, LABEL), n -> n.getTextBox(MAIN + 3, -1)),
            new Refusal("Invalid submodel id: 'Nowhere'", 0, n -> n.getTextBoxCount("Nowhere"),
                n -> n.addTextBox("Nowhere", LABEL), n -> n.setTextBox("Nowhere", 0, LABEL),
                n -> n.deleteTextBox("Nowhere", 0), n -> n.getTextBox("Nowhere", 0)),
            new Refusal("Unexpected null Java string.", 0, n -> n.addTextBox(GROUP, new TextBox(null, new Rectangle())),
                n -> n.setTextBox(GROUP, 0, new TextBox(null, new Rectangle())), n -> n.getTextBoxCount(null)),
            new Refusal("TextBox cannot be null", 0, n -> n.addTextBox(GROUP, null), n -> n.setTextBox("Group", 1, null)),
            new Refusal("TextBox position cannot be null", 0, n -> n.addTextBox(MAIN, new TextBox("x", null)),
                n -> n.setTextBox(GROUP, 0, new TextBox("x", null))));
    }

    @Test
    void propertyAndDocumentationReadings() {
        assertReadings(
            new Reading(all(new UserProperty[] {AUTHOR}, new UserProperty[] {new UserProperty("Unit", "cm")},
                new UserProperty[0], new DocItemInfo[] {MANUAL, SITE}, new DocItemInfo[] {SITE}, new DocItemInfo[0],
                new DocItemInfo[0]), n -> all(n.getUserProperties(), n.getNodeUserProperties("A"),
                n.getNodeUserProperties(2), n.getNodeDocumentation("A"), n.getOutcomeDocumentation(0, "State0"),
                n.getOutcomeDocumentation("A", 1), n.getNodeDocumentation(3))),
            // A null or an empty array removes every property; a later array replaces, never merges.
            new Reading(all(new UserProperty[0], new UserProperty[0], new UserProperty[] {EMPTY, AUTHOR}), n -> {
                n.setUserProperties(null);
                UserProperty[] none = n.getUserProperties();
                n.setNodeUserProperties(0, new UserProperty[0]);
                UserProperty[] cleared = n.getNodeUserProperties(0);
                n.setNodeUserProperties("B", new UserProperty[] {new Tagged("Unit", "m")});
                n.setNodeUserProperties("B", new UserProperty[] {new Tagged("Note", ""), AUTHOR});
                return all(none, cleared, n.getNodeUserProperties(2));
            }),
            // Items with the same title are all kept, in order; an empty array clears an outcome.
            new Reading(all(new DocItemInfo[] {OTHER, MANUAL, OTHER}, new DocItemInfo[] {MANUAL}, new DocItemInfo[0]),
                n -> {
                    n.setNodeDocumentation("B", new DocItemInfo[] {OTHER, MANUAL, OTHER});
                    n.setOutcomeDocumentation("A", "State1", new DocItemInfo[] {MANUAL});
                    n.setOutcomeDocumentation(0, 0, new DocItemInfo[0]);
                    return all(n.getNodeDocumentation(2), n.getOutcomeDocumentation("A", "State1"),
                        n.getOutcomeDocumentation("A", 0));
                }),
            // A refused node array leaves the items before the bad one.
            new Reading(List.of(OTHER, SITE), n -> {
                assertThrows(VELOMException.class, () -> n.setNodeDocumentation(0, new DocItemInfo[] {OTHER, SITE, null}));
                return List.of(n.getNodeDocumentation(0));
            }));
    }

    @Test
    void propertyAndDocumentationRefusals() {
        UserProperty[] nullSecond = {EMPTY, null};
        DocItemInfo[] nullFirst = {null, MANUAL};
        assertRefusals(
            new Refusal("Properties array element name can't be null (index 1)", 0, n -> n.setUserProperties(nullSecond),
                n -> n.setNodeUserProperties(0, nullSecond), n -> n.setNodeUserProperties("B", nullSecond)),
            new Refusal("Unexpected null Java string.", 0,
                n -> n.setUserProperties(new UserProperty[] {EMPTY, new UserProperty(null, "v")}),
                n -> n.setNodeUserProperties(0, new UserProperty[] {new UserProperty("Unit", null)}),
                n -> n.setOutcomeDocumentation(0, 0, new DocItemInfo[] {SITE, new DocItemInfo("t", null)})),
            new Refusal("Invalid outcome identifier: null", 0, n -> n.getOutcomeDocumentation(0, (String) null),
                n -> n.setOutcomeDocumentation(1, null, null)),
            new Refusal("Duplicate property name: Note", 0,
                n -> n.setUserProperties(new UserProperty[] {EMPTY, AUTHOR, new Tagged("Note", "again")})),
            new Refusal("Can't add property (2nd,v), error code: -2", 0,
                n -> n.setUserProperties(new UserProperty[] {AUTHOR, new UserProperty("2nd", "v")})),
            new Refusal("Can't add property (,v), error code: -2", 0,
                n -> n.setNodeUserProperties("A", new UserProperty[] {new UserProperty("", "v")})),
            new Refusal("Can't add property (has blank,), error code: -2", 0,
                n -> n.setNodeUserProperties(2, new UserProperty[] {new UserProperty("has blank", "")})),
            new Refusal("Documentation array element name can't be null (index 0)", 0,
                n -> n.setOutcomeDocumentation("A", 0, nullFirst), n -> n.setNodeDocumentation(2, nullFirst)),
            new Refusal("Documentation array cannot be null", 0, n -> n.setNodeDocumentation(0, null),
                n -> n.setOutcomeDocumentation(0, 1, null)),
            new Refusal("Invalid node handle: 1", 0, n -> n.getNodeUserProperties(1), n -> n.setNodeDocumentation(1, null),
                n -> n.setOutcomeDocumentation(1, 0, null), n -> n.getOutcomeDocumentation(1, "State0")),
            new Refusal("Invalid node identifier: 'Gone'", 0, n -> n.setNodeUserProperties("Gone", null),
                n -> n.getNodeDocumentation("Gone"), n -> n.getOutcomeDocumentation("Gone", "State0")),
            new Refusal("Invalid outcome index 2 for node 'A', valid indices are 0..1", 0,
                n -> n.getOutcomeDocumentation(0, 2), n -> n.setOutcomeDocumentation("A", 2, new DocItemInfo[0])),
            new Refusal("Invalid outcome identifier 'Low' for node 'A'", 0, n -> n.getOutcomeDocumentation("A", "Low")),
            new Refusal("Node U has invalid definition type: TABLE", 0, n -> n.getOutcomeDocumentation(3, 0),
                n -> n.setOutcomeDocumentation("U", 0, new DocItemInfo[0])));
    }
}
