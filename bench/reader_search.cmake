brevora_bench(reader_search reader)
