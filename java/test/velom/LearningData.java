package velom;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import velom.learning.DataSet;

/** Small letter-coded data sets built cell by cell, and the tables a network learned from them must hold. */
final class LearningData {
    private LearningData() {}

    /** A data set of discrete variables named V0, V1, ...; variable v has states s<v>_0, s<v>_1, ... */
    static DataSet of(int[] states, int[][] records) {
        DataSet data = new DataSet();
        for (int v = 0; v < states.length; v++) {
            data.addIntVariable("V" + v, -1);
            String[] names = new String[states[v]];
            for (int s = 0; s < names.length; s++) names[s] = "s" + v + "_" + s;
            data.setStateNames(v, names);
        }
        for (int r = 0; r < records.length; r++) {
            data.addEmptyRecord();
            for (int v = 0; v < states.length; v++) {
                if (records[r][v] >= 0) data.setInt(v, r, records[r][v]);
            }
        }
        return data;
    }

    /**
     * Relative frequencies of the child's states in each configuration of the parents (last parent
     * fastest, the child's state fastest of all), counted from the records; the layout of a CPT.
     * These are the tables the structure learners give their networks.
     */
    static double[] familyFrequencies(int[] states, int[][] records, int child, int[] parents) {
        int rows = 1;
        for (int p : parents) rows *= states[p];
        double[] counts = new double[rows * states[child]];
        for (int[] record : records) {
            int row = 0;
            for (int p : parents) row = row * states[p] + record[p];
            counts[row * states[child] + record[child]]++;
        }
        int n = states[child];
        for (int row = 0; row < rows; row++) {
            boolean zero = false;
            for (int s = 0; s < n; s++) zero |= counts[row * n + s] == 0;
            // A row holding a zero count gets 1/n added to every cell (a row without records becomes uniform).
            double total = 0;
            for (int s = 0; s < n; s++) total += counts[row * n + s] += zero ? 1.0 / n : 0;
            for (int s = 0; s < n; s++) counts[row * n + s] /= total;
        }
        return counts;
    }

    /** Every node of the network holds the frequencies of its family in the records. */
    static void assertTablesAreFrequencies(Network net, int[] states, int[][] records) {
        for (int v = 0; v < states.length; v++) {
            int[] parents = net.getParents("V" + v);
            for (int i = 0; i < parents.length; i++) parents[i] = Integer.parseInt(net.getNodeId(parents[i]).substring(1));
            assertArrayEquals(familyFrequencies(states, records, v, parents), net.getNodeDefinition("V" + v),
                Fixtures.TOLERANCE, "table of V" + v);
        }
    }

    /**
     * n records of four variables: V1 copies V0 but in every seventh record, V2 is independent of
     * both, V3 follows V2 but in every fifth record. Fixed, so that the learners see the same data
     * in every run.
     */
    static int[][] chain(int n) {
        int[][] records = new int[n][];
        for (int r = 0; r < n; r++) {
            int a = (r * 7 + r / 3) % 2;
            int c = (r / 2 + r / 11) % 3;
            records[r] = new int[] {a, r % 7 == 0 ? 1 - a : a, c, r % 5 == 0 ? (c + 1) % 3 : c};
        }
        return records;
    }

    static final int[] CHAIN_STATES = {2, 2, 3, 3};
}
