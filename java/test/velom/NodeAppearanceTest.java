package velom;

import static velom.Annotations.assertReadings;
import static velom.Annotations.assertRefusals;
import static velom.Annotations.stored;

import java.awt.Color;
import java.awt.Dimension;
import java.awt.Rectangle;
import java.util.List;
import velom.Annotations.Reading;
import velom.Annotations.Refusal;
import org.junit.jupiter.api.Test;

/** The rectangle, bar chart, colours and border of a node, as read back and as the network stores them. */
class NodeAppearanceTest {
    static final int UNSET = -2147483647;

    @Test
    void readingsOfNewAndChangedNodes() {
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
    void refusalsLeaveEveryNodeAsItWas() {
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
}
