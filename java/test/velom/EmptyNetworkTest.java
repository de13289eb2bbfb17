package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.api.io.TempDir;

/** A network without nodes through the calls that size their work by the nodes' handles, and every writer. */
class EmptyNetworkTest {
    @TempDir Path folder;

    /** A call that has nothing to work on and returns. */
    record Row(String name, Executable call) {}

    @Test
    void callsSizedByTheHandlesHaveNothingToDo() throws IOException {
        try (Network net = new Network(); InstanceCounts counts = new InstanceCounts()) {
            for (Row row : new Row[] {
                    new Row("distributedHelperEM", () -> net.distributedHelperEM(new double[0])),
                    new Row("updateBeliefs", net::updateBeliefs),
                    new Row("setUniform", () -> counts.setUniform(net, 5)),
                    new Row("cloneme", () -> net.cloneme().close()),
                    new Row("writeString", () -> net.readString(net.writeString()))}) {
                assertDoesNotThrow(row.call(), row.name());
                assertEquals(0, net.getNodeCount(), row.name());
            }
            assertArrayEquals(new int[0], net.getAllNodes());
            // With nothing to count, the counting logs nothing either.
            try (Network quiet = new Network()) {
                Path log = folder.resolve("em.log");
                quiet.redirectLog(log.toString());
                quiet.distributedHelperEM(new double[0]);
                assertEquals("", Files.readString(log));
            }

            for (String extension : new String[] {"xzun", "qzun", "zun", "net", "dne", "erg", "dsc"}) {
                String path = folder.resolve("empty." + extension).toString();
                net.writeFile(path);
                try (Network back = Fixtures.networkOf("Old")) {
                    back.readFile(path);
                    assertEquals(0, back.getNodeCount(), extension);
                }
            }
            Path bif = Files.writeString(folder.resolve("empty.bif"), "old");
            Refusals.check(() -> "", Refusals.engine("XMLBIF", () -> net.writeFile(bif.toString()), -2, "WriteFile",
                "\nThe network has no nodes, and an XMLBIF file holds one variable at least"));
            assertEquals("old", Files.readString(bif));
        }
    }
}
