package velom;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static velom.Annotations.FREED;
import static velom.Annotations.GROUP;
import static velom.Annotations.INNER;
import static velom.Annotations.MAIN;
import static velom.Annotations.assertReadings;
import static velom.Annotations.assertRefusals;
import static velom.Annotations.engine;
import static velom.Annotations.stored;

import java.awt.Rectangle;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.Set;
import java.util.TreeMap;
import java.util.TreeSet;
import velom.Annotations.Reading;
import velom.Annotations.Refusal;
import org.junit.jupiter.api.Test;

/** The tree of submodels: walking it, reading and changing its submodels, moving nodes and submodels. */
class SubmodelsTest {
    static final int NO_PARENT = -8888;
    static final String INVALID_ID = "' is invalid - it should start with a letter and contain only letters, "
        + "digits and underscores";

    @Test
    void readingsOfTheTree() {
        try (Network net = new Network()) {
            assertEquals(List.of(1, MAIN, MAIN, -1, NO_PARENT, net.getId()), List.of(net.getSubmodelCount(),
                net.getFirstSubmodel(), net.getMainSubmodel(), net.getNextSubmodel(MAIN), net.getSubmodelOfSubmodel(MAIN),
                net.getMainSubmodelId()));
        }
        assertReadings(
            // A handle naming no used slot ends the walk; a bare slot number names the same submodel.
            new Reading(List.of(3, GROUP, -1, -1, -1, INNER), n -> List.of(n.getSubmodelCount(), n.getNextSubmodel(MAIN),
                n.getNextSubmodel(INNER), n.getNextSubmodel(FREED), n.getNextSubmodel(-5), n.getNextSubmodel(1))),
            new Reading(List.of(new Rectangle(-38, -18, 76, 36), "Group", "null", GROUP, MAIN, INNER),
                n -> List.of(n.getSubmodelPosition(GROUP), n.getSubmodelName("Group"),
                    String.valueOf(n.getSubmodelDescription(GROUP)), n.getSubmodelOfSubmodel("Inner"),
                    n.getSubmodelOfSubmodel(GROUP), n.getSubmodel("Inner"))),
            new Reading(List.of("Inside", "Inside", "", "Named"), n -> {
                n.setSubmodelDescrpition("Inner", "Inside");
                n.setSubmodelName(INNER, "");
                n.setName("Named");
                return List.of(n.getSubmodelDescription(INNER), n.getSubmodelDescription("Inner"),
                    n.getSubmodelName(INNER), n.getSubmodelName(MAIN));
            }),
            // Only the identifier rule holds for a new id: the lower handle is found.
            new Reading(List.of(GROUP, "Group", "Top", "Top"), n -> {
                n.setSubmodelId(INNER, "Group");
                n.setSubmodelId(MAIN, "Top");
                return List.of(n.getSubmodel("Group"), n.getSubmodelId(INNER), n.getId(), n.getMainSubmodelId());
            }),
            // The handle of a node's submodel is kept as given: slot 1 without bit 15 is Group. A submodel
            // moves with its nodes.
            new Reading(List.of(1, INNER, INNER, MAIN, GROUP), n -> {
                n.setSubmodelOfNode(1, 0);
                n.setSubmodelOfNode("Inner", "U");
                n.setSubmodelOfSubmodel(MAIN, INNER);
                n.setSubmodelOfSubmodel("Inner", "Group");
                return List.of(n.getSubmodelOfNode(0), n.getSubmodelOfNode("U"), n.getSubmodelOfSubmodel("Group"),
                    n.getSubmodelOfSubmodel(INNER), n.getSubmodelOfNode(2));
            }),
            // Corner (3, 4) and size 11 x 7 are kept as centre (8, 7).
            new Reading(List.of(new Rectangle(3, 4, 11, 7), "8 7"), n -> {
                n.setSubmodelPosition("Group", 3, 4, 11, 7);
                return List.of(n.getSubmodelPosition(GROUP), stored(n, "CENTER").get(1));
            }));
    }

    @Test
    void refusalsLeaveTheTreeAsItWas() {
        assertRefusals(
            new Refusal("Invalid submodel id: 'Nowhere'", 0, n -> n.getSubmodel("Nowhere"),
                n -> n.deleteSubmodel("Nowhere"), n -> n.addSubmodel("Nowhere", "X"), n -> n.getSubmodelName("Nowhere"),
                n -> n.setSubmodelOfNode("Nowhere", "Gone"), n -> n.setSubmodelOfSubmodel("Group", "Nowhere"),
                n -> n.setSubmodelDescrpition("Nowhere", "d"), n -> n.getSubmodelPosition("Nowhere")),
            new Refusal("Invalid submodel id: 'group'", 0, n -> n.getSubmodelOfSubmodel("group")),
            new Refusal("Invalid submodel id: 'Spare'", 0, n -> n.setSubmodelPosition("Spare", 1, 1, 1, 1)),
            new Refusal("Unexpected null Java string.", 0, n -> n.getSubmodel(null), n -> n.addSubmodel(MAIN, null),
                n -> n.setSubmodelName(GROUP, null), n -> n.setSubmodelDescription(GROUP, null),
                n -> n.getSubmodelDescription((String) null), n -> n.setSubmodelId(INNER, null)),
            new Refusal("Invalid submodel handle: " + FREED, 0, n -> n.deleteSubmodel(FREED), n -> n.getSubmodelId(FREED),
                n -> n.setSubmodelOfSubmodel(FREED, INNER), n -> n.setSubmodelOfSubmodel(GROUP, FREED),
                n -> n.getSubmodelOfSubmodel(FREED), n -> n.getSubmodelPosition(FREED), n -> n.setSubmodelName(FREED, "x"),
                n -> n.setSubmodelPosition(FREED, 0, 0, 1, 1), n -> n.setSubmodelOfNode(FREED, 0),
                n -> n.setSubmodelId(FREED, "9lives"), n -> n.getSubmodelName(FREED)),
            new Refusal("Invalid submodel handle: -1", 0, n -> n.setSubmodelDescription(-1, "d"),
                n -> n.getSubmodelDescription(-1), n -> n.deleteSubmodel(-1)),
            // The node is checked before the submodel.
            new Refusal("Invalid node handle: 1", 0, n -> n.setSubmodelOfNode(FREED, 1), n -> n.getSubmodelOfNode(1)),
            new Refusal("Invalid node identifier: 'Gone'", 0, n -> n.getSubmodelOfNode("Gone"),
                n -> n.setSubmodelOfNode("Group", "Gone")),
            // The new id is checked before the parent.
            new Refusal("Identifier '9lives" + INVALID_ID, 0, n -> n.addSubmodel(MAIN, "9lives"),
                n -> n.addSubmodel(FREED, "9lives"), n -> n.setSubmodelId(GROUP, "9lives")),
            new Refusal("Identifier '" + INVALID_ID, 0, n -> n.addSubmodel("Group", "")),
            engine(-2, "CreateSubmodel", "Submodel identifier 'Inner' is already in use", n -> n.addSubmodel(MAIN, "Inner")),
            engine(-2, "CreateSubmodel", "Invalid submodel handle: " + FREED, n -> n.addSubmodel(FREED, "Fresh")),
            engine(-2, "CreateSubmodel", "Invalid submodel handle: -1", n -> n.addSubmodel(-1, "Fresh")),
            engine(-2, "DeleteSubmodel", "The main submodel cannot be deleted", n -> n.deleteSubmodel(MAIN),
                n -> n.deleteSubmodel(n.getMainSubmodelId())),
            // Moving the main submodel, a submodel under itself or under one of its own.
            engine(-2, "SetSubmodel", "Submodel 'Group' cannot be moved into 'Inner', which lies inside it",
                n -> n.setSubmodelOfSubmodel(INNER, GROUP), n -> n.setSubmodelOfSubmodel("Inner", "Group")),
            engine(-2, "SetSubmodel", "Submodel 'Group' cannot be moved into itself",
                n -> n.setSubmodelOfSubmodel(GROUP, GROUP)),
            engine(-2, "SetSubmodel", "The main submodel cannot be moved", n -> n.setSubmodelOfSubmodel(GROUP, MAIN)));
    }

    /** The table as a plain model: parent slot and id of each used slot, and each node's handle as it was given. */
    static final class Tree {
        final TreeMap<Integer, Integer> parents = new TreeMap<>(Map.of(0, NO_PARENT));
        final TreeMap<Integer, String> ids = new TreeMap<>(Map.of(0, "Unnamed"));
        final int[] nodes = new int[6];
        /** The cases the sequence has met: refusals by their reason, and reuse of a freed handle. */
        final Set<String> met = new TreeSet<>();

        Tree() {
            Arrays.fill(nodes, MAIN);
        }

        boolean used(int handle) {
            return parents.containsKey(handle & ~MAIN);
        }

        /** Null when the call is accepted, else its refusal as "code message". */
        String add(int parent, String id) {
            if (!used(parent) || ids.containsValue(id)) {
                met.add(used(parent) ? "duplicate id" : "bad parent");
                return "-2 VELOM error -2 in function CreateSubmodel. "
                    + (used(parent) ? "Submodel identifier '" + id + "' is already in use" : "Invalid submodel handle: " + parent);
            }
            int slot = 1;
            while (parents.containsKey(slot)) slot++;
            if (slot < parents.lastKey()) met.add("freed handle reused");
            parents.put(slot, parent & ~MAIN);
            ids.put(slot, id);
            return null;
        }

        String delete(int handle) {
            if (!used(handle)) return "0 Invalid submodel handle: " + handle;
            int slot = handle & ~MAIN;
            if (slot == 0) {
                met.add("main deleted");
                return "-2 VELOM error -2 in function DeleteSubmodel. The main submodel cannot be deleted";
            }
            int parent = parents.remove(slot);
            ids.remove(slot);
            parents.replaceAll((child, p) -> p == slot ? parent : p);
            for (int i = 0; i < nodes.length; i++) if ((nodes[i] & ~MAIN) == slot) nodes[i] = parent | MAIN;
            return null;
        }

        String moveNode(int handle, int node) {
            if (!used(handle)) return "0 Invalid submodel handle: " + handle;
            nodes[node] = handle;
            return null;
        }

        String moveSubmodel(int newParent, int handle) {
            for (int h : new int[] {handle, newParent}) if (!used(h)) return "0 Invalid submodel handle: " + h;
            int slot = handle & ~MAIN, above = newParent & ~MAIN;
            while (above > 0 && above != slot) above = parents.get(above);
            if (slot == 0 || above == slot) {
                met.add(slot == 0 ? "main moved" : slot == (newParent & ~MAIN) ? "moved under itself" : "cycle");
                String moved = "Submodel '" + ids.get(slot) + "' cannot be moved into ";
                return "-2 VELOM error -2 in function SetSubmodel. " + (slot == 0 ? "The main submodel cannot be moved"
                    : slot == (newParent & ~MAIN) ? moved + "itself" : moved + "'" + ids.get(newParent & ~MAIN)
                        + "', which lies inside it");
            }
            parents.put(slot, newParent & ~MAIN);
            return null;
        }

        String rename(int handle, String id) {
            if (!used(handle)) return "0 Invalid submodel handle: " + handle;
            ids.put(handle & ~MAIN, id);
            return null;
        }

        void assertMatches(Network net, String where) {
            List<Integer> walked = new ArrayList<>(), expected = new ArrayList<>();
            for (int h = net.getFirstSubmodel(); h >= 0; h = net.getNextSubmodel(h)) walked.add(h);
            for (int slot : parents.keySet()) expected.add(slot | MAIN);
            assertEquals(expected, walked, where);
            assertEquals(parents.size(), net.getSubmodelCount(), where);
            for (int slot : parents.keySet()) {
                int parent = parents.get(slot);
                assertEquals(parent < 0 ? parent : parent | MAIN, net.getSubmodelOfSubmodel(slot | MAIN), where);
                assertEquals(ids.get(slot), net.getSubmodelId(slot | MAIN), where);
                int first = ids.entrySet().stream().filter(e -> e.getValue().equals(ids.get(slot))).findFirst().get().getKey();
                assertEquals(first | MAIN, net.getSubmodel(ids.get(slot)), where);
            }
            for (int i = 0; i < nodes.length; i++) assertEquals(nodes[i], net.getSubmodelOfNode(i), where);
        }
    }

    @Test
    void seededEditsFollowAPlainModelOfTheTree() {
        Random random = new Random(20261206);
        Tree tree = new Tree();
        try (Network net = Fixtures.networkOf("N0", "N1", "N2", "N3", "N4", "N5")) {
            net.setId("Unnamed");
            int added = 0;
            for (int step = 0; step < 400; step++) {
                // Any slot up to two past the highest used one, so free and never used handles come up too.
                int highest = tree.parents.lastKey() + 2;
                int a = random.nextInt(highest + 1) | MAIN, b = random.nextInt(highest + 1) | MAIN;
                List<String> ids = new ArrayList<>(tree.ids.values());
                String id = random.nextInt(4) == 0 ? ids.get(random.nextInt(ids.size())) : "S" + added++;
                int node = random.nextInt(tree.nodes.length);
                int bare = random.nextInt(4) == 0 ? a & ~MAIN : a;
                String where = "step " + step;
                switch (random.nextInt(5)) {
                    case 0 -> check(tree.add(a, id), () -> net.addSubmodel(a, id), where);
                    case 1 -> check(tree.delete(a), () -> net.deleteSubmodel(a), where);
                    case 2 -> check(tree.moveNode(bare, node), () -> net.setSubmodelOfNode(bare, node), where);
                    case 3 -> check(tree.moveSubmodel(a, b), () -> net.setSubmodelOfSubmodel(a, b), where);
                    default -> check(tree.rename(a, id), () -> net.setSubmodelId(a, id), where);
                }
                tree.assertMatches(net, where);
            }
        }
        assertEquals(Set.of("bad parent", "cycle", "duplicate id", "freed handle reused", "main deleted", "main moved",
            "moved under itself"), tree.met);
    }

    static void check(String refusal, Runnable call, String where) {
        if (refusal == null) {
            call.run();
        } else {
            VELOMException e = assertThrows(VELOMException.class, call::run, where);
            assertEquals(refusal, e.getErrorCode() + " " + e.getMessage(), where);
        }
    }
}
