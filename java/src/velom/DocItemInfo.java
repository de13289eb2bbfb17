package velom;

import java.util.Objects;

/**
 * One documentation item of a node or an outcome: a title and the path or address of the document
 * it names. Titles need not be unique.
 */
public class DocItemInfo {
    /** The item's title. */
    public final String title;
    /** Path or address of the document. */
    public final String path;

    /**
     * The item of this title and path.
     *
     * @param title the item's title
     * @param path path or address of the document
     */
    public DocItemInfo(String title, String path) {
        this.title = title;
        this.path = path;
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof DocItemInfo item && other.getClass() == getClass() && Objects.equals(title, item.title)
            && Objects.equals(path, item.path);
    }

    @Override
    public int hashCode() {
        return Objects.hash(title, path);
    }

    @Override
    public String toString() {
        return title + " -> " + path;
    }
}
