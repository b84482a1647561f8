brevora_bench(hash_tables tools mail)
